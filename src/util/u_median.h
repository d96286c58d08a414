// Median filters over byte sequences, with fast paths for windows of 3, 5 and 7 samples.
#pragma once

#include "system/types.h"

// Writes the median-filtered copy of u32DataLength bytes of pu8Data into pu8Filtered, with a
// window of u32FilterLength samples (odd lengths; the edges use the nearest sample). The
// first and last outputs of the 3- and 5-sample windows copy the input, and so does every
// output when the data is shorter than those windows or the window is 0. With a 7-sample
// window and fewer than 7 samples nothing is written. Windows other than 3, 5 and 7 share
// one static histogram: that path is not re-entrant. The two buffers must not overlap.
void U_MEDIAN_vFilter(const U8* pu8Data, U8* pu8Filtered, U32 u32DataLength, U32 u32FilterLength);

// The median (third smallest) of five values, by a fixed tree of comparisons.
U32 u32FastMedian5(U32 a, U32 b, U32 c, U32 d, U32 e);

// Slides a 7-sample window kept sorted by value: ps32SortedIndexes[k] is the position of the
// sample whose value is pu8SortedData[k]. Removes the entry whose position is nIndexOut and
// inserts (nIndexIn, u8DataIn) before the first remaining entry not smaller than u8DataIn.
// Leaves the window unchanged when no entry has the position nIndexOut.
void U_MEDIAN_vReplace7(S32* ps32SortedIndexes, U8* pu8SortedData, S32 nIndexOut, S32 nIndexIn,
                        U8 u8DataIn);
