// Waypoint icons of the navigation store: the large picture of each icon number, drawn by
// tools/icongen (entry 30 the man-overboard ring).
#include "nav/nav_icons.h"

#include "graphics/g_icons.h"

// Turns an icon number into its picture by position alone, so the order of the entries must not
// change: number 30 picks the first entry of the sixth row of six. An initializer too many fails
// to compile, but one too few leaves a null pointer at the end. Indexing checks no range, so a
// number above 82 must be rejected beforehand. The header's extern declaration gives this const
// array external linkage.
const ICON* const g_NAV_Icons_Large[NAV_ICON_COUNT] = {
    &wpt_icon_0, &wpt_icon_1, &wpt_icon_2, &wpt_icon_3, &wpt_icon_4, &wpt_icon_5,
    &wpt_icon_6, &wpt_icon_7, &wpt_icon_8, &wpt_icon_9, &wpt_icon_10, &wpt_icon_11,
    &wpt_icon_12, &wpt_icon_13, &wpt_icon_14, &wpt_icon_15, &wpt_icon_16, &wpt_icon_17,
    &wpt_icon_18, &wpt_icon_19, &wpt_icon_20, &wpt_icon_21, &wpt_icon_22, &wpt_icon_23,
    &wpt_icon_24, &wpt_icon_25, &wpt_icon_26, &wpt_icon_27, &wpt_icon_28, &wpt_icon_29,
    &MOB_icon, &wpt_icon_31, &wpt_icon_32, &wpt_icon_33, &wpt_icon_34, &wpt_icon_35,
    &wpt_icon_36, &wpt_icon_37, &wpt_icon_38, &wpt_icon_39, &wpt_icon_40, &wpt_icon_41,
    &wpt_icon_42, &wpt_icon_43, &wpt_icon_44, &wpt_icon_45, &wpt_icon_46, &wpt_icon_47,
    &wpt_icon_48, &wpt_icon_49, &wpt_icon_50, &wpt_icon_51, &wpt_icon_52, &wpt_icon_53,
    &wpt_icon_54, &wpt_icon_55, &wpt_icon_56, &wpt_icon_57, &wpt_icon_58, &wpt_icon_59,
    &wpt_icon_60, &wpt_icon_61, &wpt_icon_62, &wpt_icon_63, &wpt_icon_64, &wpt_icon_65,
    &wpt_icon_66, &wpt_icon_67, &wpt_icon_68, &wpt_icon_69, &wpt_icon_70, &wpt_icon_71,
    &wpt_icon_72, &wpt_icon_73, &wpt_icon_74, &wpt_icon_75, &wpt_icon_76, &wpt_icon_77,
    &wpt_icon_78, &wpt_icon_79, &wpt_icon_80, &wpt_icon_81, &wpt_icon_82,
};
