// Table-driven checksums: the 16-bit CRC of polynomial 0x1021 (XMODEM transfers, waypoint
// change hashes) and a 32-bit CRC of polynomial 0x04C11DB7 over 32-bit words. Pure functions,
// callable from any thread.
#pragma once

#include "system/types.h"

// Shifts u16_NumberBytes bytes into *u16_Crc (augmented form: the byte enters at the low end,
// the table is indexed by the register's high byte). With bInitCrcFlag TRUE the register
// starts from 0. Feeding a message and then two zero bytes gives its CRC-16/XMODEM.
void U_CRC16_vCrc16(U16* u16_Crc, const U8* u8_DataPtr, U16 u16_NumberBytes, BOOLEAN bInitCrcFlag);

// The register after shifting one byte into u16_Crc.
U16 U_CRC16_u16CrcByte(U8 u8_DataByte, U16 u16_Crc);

// Shifts in the 16-bit value at u16_DataPtr (host order), high byte first, then low byte.
// With bInitCrcFlag TRUE the register starts from 0.
void U_CRC16_vCrcU16HighLow(U16* u16_Crc, const U16* u16_DataPtr, BOOLEAN bInitCrcFlag);

// The 32-bit CRC after feeding nLen words (each most significant byte first) into u32Crc;
// no reflection, no final XOR; nLen <= 0 returns u32Crc unchanged.
U32 U_CRCST_u32Calc(U32 u32Crc, const U32* pu32Data, int nLen);
