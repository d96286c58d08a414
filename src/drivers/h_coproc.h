// Sonar coprocessor device, ADC inputs and transmit power: moves the 247-byte transmit
// command to the coprocessor and its sample blocks back, keeps the shared receive block,
// publishes the three ADC readings (AD05 supply voltage, AD00 external temperature, AD02
// transducer temperature, each the raw reading x 16) and picks a transmit power for a depth.
#pragma once

#include "system/types.h"

// Transmit power of a transmitter (4 bytes in the command).
enum TXPOWER : U32 {
  TXPOWER_AUTO = 0,
  TXPOWER_LOW = 1,
  TXPOWER_MED = 2,
  TXPOWER_HI = 3,
};

enum COPROC_DATA_DIRECTION {
  SEND_TO_COPROC = 1,
  RECEIVE_FROM_COPROC = 2,
};

// Size of the shared receive block: holds the largest return (33,000 samples and 50 noise
// samples, 99,195 bytes).
constexpr U32 H_COPROC_DATA_BLOCK_BYTES = 99251;

// The shared receive block (allocated by the first H_COPROC_vInitialize, kept for the life
// of the process); the ping task reads returns into it.
extern U8* gpu8NonCachedDataBlock;

// Opens the sonar device and the three ADC devices that are not open yet (under resource
// RES_COPROC_INIT); an ADC device that does not open is logged and stops ADC reading.
void H_COPROC_vInitialize(void);
// Sends the command (SEND_TO_COPROC: exactly 247 bytes of pau8Data) or receives one return
// (RECEIVE_FROM_COPROC: at most the size the last commands ask for, and never more than
// u32TransferSize or the receive block's size). The bytes written or read, or -1 (device not
// open, another direction).
S32 H_COPROC_s32Transfer(U8* pau8Data, U32 u32TransferSize, COPROC_DATA_DIRECTION eDirection);
// TRUE when the sonar device is open.
BOOLEAN H_COPROC_bCoprocessorReady(void);
// Refreshes the ADC items, at most every 500 ms; nothing while ADC reading is off.
void H_COPROC_vReadAdcInputs(void);

// Closes the ADC inputs and forgets their readings and when they were read: the next
// H_COPROC_vInitialize opens them under the unit root of that moment, and the next
// H_COPROC_vReadAdcInputs reads them and writes the items (a test with a new root and store).
void H_COPROC_vCloseAdcForTests(void);

// Closes the coprocessor and ADC devices and forgets every reading and size, as before the
// first H_COPROC_vInitialize (a test that gives its case a fresh unit root and devices).
void H_COPROC_vCloseForTests(void);
// Accepted; do nothing.
void H_COPROC_vSimulate(BOOLEAN bSimulate);
void H_COPROC_vRefresh(void);
// The byte count the next receive asks for: 45 + 3 x (samples + noise samples).
U32 H_COPROC_u32ReceiveSize(void);
// The last values written to AD05, AD00 and AD02 (in that order); FALSE before any write.
BOOLEAN H_COPROC_bGetAdcValues(U32 au32Values[3]);

// Transmit power for a depth: low below 15 m (ice mode 3.048 m), high above 55 m (ice mode
// 18.288 m), medium between and at the bounds.
// The host's water-column model, for making sonar recordings off line (the board has none:
// H_COPROC_bModelAvailable is FALSE there and rendering fills zeros). The scene and the
// render are those of the host coprocessor stand-in.
typedef void (*H_COPROC_SCENE)(U8 u8Beam, U32 u32FrequencyHertz, U32 u32SceneCount, U32 u32Samples, U8* pu8Raw,
                               U32* pu32Random);
BOOLEAN H_COPROC_bModelAvailable(void);
void H_COPROC_vSetModelScene(H_COPROC_SCENE pfScene);
void H_COPROC_vRenderModelBeam(U8 u8Beam, U32 u32FrequencyHertz, U8 u8Cycles, U32 u32SceneCount, U32 u32Samples,
                               U8* pu8Raw, U32* pu32Random);

TXPOWER H_XMITPOWER_eSelectTransmitPower(float fDepthInMetres, BOOLEAN bIceMode);

// Body of the ADC task (task 7): takes and releases its mailbox's messages, nothing else.
void T_ADC_vMain(void);
