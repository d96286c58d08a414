// Entry routines of the task slots whose features this build does not carry. Each ends its own
// task at once (a few log a line first). They are weak definitions: a program that carries
// the feature, or a test that needs a spare slot, supplies its own routine of the same name.
#pragma once

void T_DUMMY_vMain(void);  // slot 3 DUMMYTASK
void T_BTNC_vMain(void);  // slot 17 BTNCTASK
void T_BAROMETER_vMain(void);  // slot 23 BARTASK
void T_ACC_COMM_vMain(void);  // slot 28 ACCCOMM
void T_BUTTON_vMain(void);  // slot 31 BUTTONTASK
void T_CHART_INFO_vMain(void);  // slot 32 CHARTINFOTASK
void T_3D_HISTORY_vMain(void);  // slot 33 HISTORY3DTASK
void T_3D_PROCESS_vMain(void);  // slot 34 PROCESS3DTASK
void T_DEVELOPMENT_vMain(void);  // slot 35 DEVELOPMENTTASK
void T_3D_HISTORY_RENDER_vMain(void);  // slot 36 RENDER3DTASK
void T_BATHYMETRY_vMain(void);  // slot 37 BATHYMETRYTASK
void T_CHART_3D_vMain(void);  // slot 38 CHART3DTASK
void T_HTML_vMain(void);  // slot 39 HTMLTASK
void T_ETHERNET_vMain(void);  // slot 40 ETHERNETTASK
void T_SOUND_vMain(void);  // slot 41 SOUNDTASK
void T_SLPD_vMain(void);  // slot 42 SLPDTASK
void T_SLPTEST_vMain(void);  // slot 43 SLPTESTTASK
void T_SOCKET_vMain(void);  // slot 44 SOCKETTASK
void T_XDUCERID_vMain(void);  // slot 45 XIDTASK
void T_GMSG_vMain(void);  // slot 46 GMSGTASK
void T_GMSG_vSocketMain(void);  // slot 47 GMSGSOCKETTASK
void T_GMSG_vTestMain(void);  // slot 48 GMSGTESTTASK
void T_SLP_CLIENT_vMain(void);  // slot 49 SLPCLIENTTASK
void T_SUDP_IN_vMain(void);  // slot 50 SUDPIN
void T_SUDP_OUT_vMain(void);  // slot 51 SUDPOUT
void T_RADAR_vMain(void);  // slot 52 RADARTASK
void T_RADAR_DATA_vMain(void);  // slot 53 RADARDATATASK
void T_RADAR_SERVER_vMain(void);  // slot 54 RADARSERVERTASK
void T_READ_RECORD_PINGDATA_vMain(void);  // slot 55 PINGRECORDREADTASK
void T_RADAR_CLIENT_vMain(void);  // slot 56 RADARCLIENTTASK
void T_ETHBCAST_vMain(void);  // slot 57 ETHBCASTTASK
void T_ETH_UPDATER_vMain(void);  // slot 58 ETHUPDATERTASK
void T_QVRCONTROL_vMain(void);  // slot 59 QVRCONTROLTASK
void T_QVRBCAST_vMain(void);  // slot 60 QVRBCASTTASK
void T_NET_PING_RECEIVE_vMain(void);  // slot 61 NETPINGRECEIVETASK
void T_TROVIK_vMain(void);  // slot 62 TROVIKTASK
void T_CONTOURA_LIVE_vMain(void);  // slot 65 CONTOURALIVETASK
void T_BAITORA_vMain(void);  // slot 66 BAITORATASK
void T_TROVIK_REMOTE_vMain(void);  // slot 67 TROVIKREMOTETASK
void T_CHART_SELECT_vMain(void);  // slot 68 CHARTSELECTTASK
void T_RADAR_SERVER_CHIRP_vMain(void);  // slot 69 CHIRPRADARSERVERTASK
void T_FCIDSERVER_vMain(void);  // slot 70 FCIDSERVERTASK
void T_PIVEX_NETWORKING_vMain(void);  // slot 71 PIVEXNETWORKTASK

// An empty routine kept with the slots of features this build does not carry.
void U_TROVIK_COMMON_vGenerateDrovelUID(void);
