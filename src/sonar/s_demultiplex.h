// Return blocks of the sonar coprocessor: the echoed sequence, the interleaved samples of the
// three receive channels, and which beam a return belongs to.
//
// A return block is a 4-byte header, the 41-byte echo of the ping's TX_SEQUENCE and then
// 3-byte frames (byte c = receive channel c): first the noise frames, then the sample frames.
#pragma once

#include "sonar/s_beam.h"
#include "sonar/s_coproc.h"
#include "sonar/s_pingdesc.h"
#include "system/types.h"

// Copies the echoed sequence (41 bytes at offset 4) into pTxSequence and points
// *ppau8StartOfData at the first frame (offset 45). Always TRUE.
BOOLEAN S_DEMULTIPLEX_bExtractTxSequence(const U8* pau8ReceivedCoprocData, TX_SEQUENCE* pTxSequence,
                                         const U8** ppau8StartOfData);

// Copies one receive channel out of the frames that start at pau8StartOfData: the first
// u16NoiseSamples frames into pau8Noise (when given), the next u32RxSamples frames into
// pau8SonarData (when given; the samples start after the noise frames whether or not the
// noise was copied). The caller bounds the counts by its buffers (at most 50 noise samples
// and COPROC_MAX_SAMPLES samples for a descriptor) and by the block it read.
void S_DEMULTIPLEX_vGetExtractRxData(const U8* pau8StartOfData, U8 u8Channel, U16 u16NoiseSamples,
                                     U32 u32RxSamples, U8* pau8Noise, U8* pau8SonarData);

// TRUE for the transducers whose imaging element looks down (plumbview).
BOOLEAN S_DEMULTIPLEX_bPlumbviewTransducer(U8 u8Transducer);

// The beam of a return on the 2-D, all-beams and flankview paths, from the echoed first
// pulse's frequency (kHz) and receive enable byte. u32HighFrequencykHz is the 200 kHz-class
// beam's frequency ('CSF2'); a flankview orientation of 1 swaps the two side beams.
BEAM S_DEMULTIPLEX_beamClassifySideScan(U16 u16FrequencykHz, U8 bRxEnable, U8 u8Transducer,
                                        U32 u32HighFrequencykHz, U32 u32FlankviewOrientation);

// The beam of a return on the plumbview path; u32LowFrequencykHz is 'CSFL'.
BEAM S_DEMULTIPLEX_beamClassifyPlumbview(U16 u16FrequencykHz, U8 bRxEnable, U8 u8Transducer,
                                         U32 u32HighFrequencykHz, U32 u32LowFrequencykHz);

// Writes Beam into the descriptor and, for a usable beam, what the echo says of the return:
// 26 us period, frequency in Hz, sample count (at most COPROC_MAX_SAMPLES), first pulse's
// cycles, power 1 and the transducer id. For BEAM_NONE nothing else is written.
void S_DEMULTIPLEX_vFillDescriptor(const TX_SEQUENCE* pTxSequence, BEAM Beam, U8 u8Transducer,
                                   PING_DESCRIPTOR* pPing);

// Beam classification of the 2-D, all-beams and flankview paths with the live items: 'CSF2',
// the flankview orientation 'SFVO' and the transducer 'SSTS'; fills the descriptor as
// S_DEMULTIPLEX_vFillDescriptor does.
void vConvertSideScanTxSequenceToPingDescriptor(const TX_SEQUENCE* pTxSequence, PING_DESCRIPTOR* pPing);

// The same for the plumbview path, with 'CSF2' and 'CSFL'.
void vConvertPVTxSequenceToPingDescriptor(const TX_SEQUENCE* pTxSequence, PING_DESCRIPTOR* pPing);
