// The time zones the menus offer.
#include "ui/u_timezone.h"

#include "lang_messages.h"

// Entry i names the zone whose offset is g_au32TimeZoneMinutes[i], so insert, remove or reorder in
// both tables together: index 21, Timezone_UTC545, pairs with 345 = 5 x 60 + 45.
const MENU_TEXT g_apTimeZones[TIME_ZONE_COUNT] = {
    Timezone_UTC_11, Timezone_HST,    Timezone_AKST,   Timezone_PST,    Timezone_MST,    Timezone_CST,
    Timezone_EST,    Timezone_AST,    Timezone_NST,    Timezone_UTC_3,  Timezone_UTC_2,  Timezone_UTC_1,
    Timezone_GMT,    Timezone_CET,    Timezone_EET,    Timezone_MSK,    Timezone_UTC330, Timezone_UTC4,
    Timezone_UTC430, Timezone_UTC5,   Timezone_UTC530, Timezone_UTC545, Timezone_UTC6,   Timezone_UTC630,
    Timezone_UTC7,   Timezone_AWST,   Timezone_UTC9,   Timezone_ACST,   Timezone_AEST,   Timezone_UTC11,
    Timezone_NFT,    Timezone_NZST,   Timezone_CHAST,  Timezone_UTC13,  Timezone_UTC14,
};
// Offsets west of UTC are kept as two's complement in U32: -660 is stored as 4294966636. Convert
// to a signed 32-bit value before comparing or dividing.
const U32 g_au32TimeZoneMinutes[TIME_ZONE_COUNT] = {
    static_cast<U32>(-660), static_cast<U32>(-600), static_cast<U32>(-540), static_cast<U32>(-480),
    static_cast<U32>(-420), static_cast<U32>(-360), static_cast<U32>(-300), static_cast<U32>(-240),
    static_cast<U32>(-210), static_cast<U32>(-180), static_cast<U32>(-120), static_cast<U32>(-60),
    0, 60, 120, 180, 210, 240, 270, 300, 330, 345, 360, 390, 420, 480, 540, 570, 600, 660, 690, 720, 765, 780, 840,
};
