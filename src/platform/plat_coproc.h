// Host sonar coprocessor: the stand-in for the character device "/dev/sonar0".
//
// A write of the 247-byte transmit command starts a command; each read then answers the
// command's next ping (in sequence order, round and round) with one return block of
// exactly 45 + 3 x (samples + noise samples) bytes of that ping, or the first bytes of it
// when the read asks for fewer: a 4-byte header (a running block count, little-endian),
// the 41-byte echo of the ping's sequence, then the noise frames and the sample frames of
// three receive channels. A read with no command (or one of 0 pings) returns 0 bytes.
//
// The returns are what a transducer in the water would give: the raw levels of a simulated
// water column (the scene set with PLAT_COPROC_vSetScene; the platform set-up gives it the
// sonar simulator's scene), over water noise, with the transmit pulse's ring-down at the
// start. Without a scene the column is water noise and ring-down. A ping below
// 300 kHz is received on channel 0 (low-frequency beam below 150 kHz, else the 200 kHz
// beam); an imaging ping gives the down-looking element on channel 0 (the plumbview element
// when bit 2 of the receive enable byte is set) and the left and right side elements on
// channels 1 and 2. Without a transducer every frame is water noise. The scene moves on by
// the time each ping takes (tenths of a second) and its randomness comes from a seed, so a
// run is repeatable. A read takes about (samples + noise samples) x 26 us after the previous
// one, as the device's does, unless pacing is off.
//
// The transducer plugged in is one kind of the transducer table (given by the set-up with
// PLAT_COPROC_vSetTransducerTable): it answers only the pings of the beams it has: the 2-D
// low-frequency beam (50/83 kHz), the 200 kHz beam (wide-band 140-240 kHz) and the imaging
// pings (455 kHz and up) when it has an imaging element. Without a table every beam answers.
//
// Environment: UNIT_TRANSDUCER=ID plugs in transducer ID of the table (15 by default),
// UNIT_TRANSDUCER=none starts without a transducer; UNIT_SONAR_PACING=off answers at once;
// UNIT_SONAR_SEED=N sets the seed. While the program runs, the file UNIT_ROOT/dev/transducer
// ("ID" or "none", written at start and by `unitctl transducer`) unplugs it or plugs in
// another; its changes are taken within a quarter of a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

constexpr size_t PLAT_COPROC_COMMAND_BYTES = 247;
constexpr size_t PLAT_COPROC_SEQUENCE_BYTES = 41;
constexpr size_t PLAT_COPROC_HEADER_BYTES = 4;
// Raw levels of water noise: NOISE_FLOOR up to NOISE_FLOOR + NOISE_SPREAD - 1.
constexpr uint8_t PLAT_COPROC_NOISE_FLOOR = 4;
constexpr uint8_t PLAT_COPROC_NOISE_SPREAD = 12;

// Fills the frames of one return (3 bytes per frame, noise frames first) for the echoed
// sequence; called on the reader's thread.
using PLAT_COPROC_WATER_COLUMN = std::function<void(
    const uint8_t* pSequence, uint8_t* pFrames, uint16_t u16Noise, uint16_t u16Samples)>;

// Opener of "/dev/sonar0" (see plat_dev.h).
int PLAT_COPROC_iOpen(const char* pcPath, int flags);

// Replaces the simulated water column by a model of the caller's for every later read; an
// empty one restores the simulated water column.
void PLAT_COPROC_vSetWaterColumn(PLAT_COPROC_WATER_COLUMN model);

// Renders the raw levels of one beam of the scene: u32Samples samples 26 us apart of beam
// u8Beam (0..4) at u32FrequencyHertz, at scene time u32SceneCount (tenths of a second);
// *pu32Random is the random state it draws from.
using PLAT_COPROC_SCENE = void (*)(uint8_t u8Beam, uint32_t u32FrequencyHertz, uint32_t u32SceneCount,
                                   uint32_t u32Samples, uint8_t* pu8Raw, uint32_t* pu32Random);
// Sets the scene of every later read (nullptr: none).
void PLAT_COPROC_vSetScene(PLAT_COPROC_SCENE pfScene);

// A transducer is connected (the default) or not (every frame is water noise).
void PLAT_COPROC_vSetTransducer(bool bConnected);

// The beam bits (TRANSDUCER_BEAM_ of sonar/s_transducer.h) of a transducer id.
using PLAT_COPROC_BEAMS = uint32_t (*)(uint8_t u8Transducer);
void PLAT_COPROC_vSetTransducerTable(PLAT_COPROC_BEAMS pfBeams);
// Plugs in transducer u8Transducer of the table (0: unplugs it).
void PLAT_COPROC_vPlugTransducer(uint8_t u8Transducer);
// The transducer plugged in (0 none).
uint8_t PLAT_COPROC_u8Transducer();
// Parses "ID" (1..255) or "none" (0) with optional blanks and line end; -1 otherwise.
int PLAT_COPROC_iParseTransducer(const char* pcText);
// The file through which a running unit's transducer is swapped (under UNIT_ROOT).
constexpr const char* PLAT_COPROC_TRANSDUCER_FILE = "/dev/transducer";
constexpr uint8_t PLAT_COPROC_DEFAULT_TRANSDUCER = 15;
// Reads wait for the ping's duration (the default) or answer at once.
void PLAT_COPROC_vSetPaced(bool bPaced);
// Restarts the scene at its beginning with the given seed (non-zero).
void PLAT_COPROC_vRestartScene(uint32_t u32Seed);

// One simulated return of a beam: the scene's raw samples (see PLAT_COPROC_SCENE) with the
// ring-down of a pulse of u8Cycles and water noise.
void PLAT_COPROC_vRenderBeam(uint8_t u8Beam, uint32_t u32FrequencyHertz, uint8_t u8Cycles, uint32_t u32SceneCount,
                             uint32_t u32Samples, uint8_t* pu8Raw, uint32_t* pu32Random);

// Number of commands written to the device since start.
uint32_t PLAT_COPROC_u32CommandCount();

// For tests that give each case a fresh UNIT_ROOT: the model as at the program's start (no
// scene, water column or transducer table set, no command counted, the environment read
// again at the next use).
void PLAT_COPROC_vResetForTests();
