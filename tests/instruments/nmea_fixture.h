// NMEA module tests: the task layer and data store in the test process, the external GPS port
// record, characters put into its receive queue as the UART task would, and GGA and RMC
// sentences with their checksums.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "instruments/t_nmea_internal.h"
#include "platform/host_root.h"
#include "system/system_state.h"
#include "system/task_layer_env.h"
#include "tasklayer/l_queue.h"
#include "util/u_wstring.h"

inline std::string NmeaSentence(const std::string& body, const char* pcEnd = "\r\n") {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char ac[8];
  std::snprintf(ac, sizeof ac, "*%02X", sum);
  return "$" + body + ac + pcEnd;
}

// A GGA at a fixed position whose satellite count marks it (ISAN shows which one was parsed).
inline std::string GgaBody(int nSats, const std::string& geoid = "46.9") {
  char ac[512];
  std::snprintf(ac, sizeof ac, "GPGGA,123519,4807.038,N,01131.000,E,1,%02d,0.9,545.4,M,%s,M,,", nSats, geoid.c_str());
  return ac;
}

class NmeaModule : public ::testing::Test {
 protected:
  void SetUp() override {
    TEST_sUseFreshRoot();
    InitTaskLayerAndDatabase();
    // Room for a test's whole input at once (the UART task hands it over piecewise).
    L_QUEUE_Define(Q_RECEIVE_UART2, 2, 8192, nullptr, 0);
    T_NMEA_vResetTaskStateForTests();  // an earlier test's released line or menus are not this one's
    reset();
    U_WSTRING_vUpdateCurrentLanguage();  // the empty store's language, not an earlier test's
  }

  // A fresh store and port record, as at the start of a case of a table.
  void reset() {
    H_DATABASE_vInit();
    U16 element = 0;
    while (port != nullptr && L_QUEUE_Get(port->pSerialInfo->RxDataQueue, &element) == 0) {
    }
    H_DATABASE_bUpdateEverythingU32(FCID_SDTM, 0, P_NORMAL, D_UNKNOWN, nullptr, DB_NEVER_STALE);
    g_sNmea.u32SystemState = STATE_NORMAL_RUN;
    g_sNmea.bAisMenuSetup = FALSE;
    T_NMEA_vResetGpsState();
    port = T_NMEA_pInitPortInfo(ID_EXTERNAL_GPS);
    ASSERT_NE(port, nullptr);
  }

  // Puts characters into the port's receive queue (an element with error bits where asked).
  void feed(const std::string& s, size_t errorAt = std::string::npos) {
    for (size_t i = 0; i < s.size(); ++i) {
      U16 element = static_cast<U8>(s[i]);
      if (i == errorAt) element |= 0x0100;
      ASSERT_EQ(L_QUEUE_Put(port->pSerialInfo->RxDataQueue, &element), 0);
    }
  }
  void receive(BOOLEAN bIgnore = FALSE) { T_NMEA_vHandleReceive(bIgnore, port); }
  void parse(const std::string& sentenceBody) {
    std::string copy = sentenceBody;
    T_NMEA_vParseSentence(copy.data(), port);
  }

  static U32 u32(const char (&id)[5], U32 dflt = 9999) { return H_DATABASE_u32FetchOr(FOURCHARID_MAKE(id), dflt); }
  static S32 s32(const char (&id)[5]) { return H_DATABASE_s32FetchOr(FOURCHARID_MAKE(id), -999999); }
  static float f(const char (&id)[5]) { return H_DATABASE_fFetchOr(FOURCHARID_MAKE(id), -999.0f); }
  static bool present(const char (&id)[5]) { return H_DATABASE_bFetch(FOURCHARID_MAKE(id), nullptr, nullptr, nullptr); }
  static S32 queued(QUEUE q) { return L_QUEUE_Inquire(q); }

  NMEA_PORT_INFO* port = nullptr;
};
