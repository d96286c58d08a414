// Buzzer device wrapper: a frequency becomes a write to the buzzer device, silence closes it.
// Used by the tone task only.
#pragma once


// Nothing to prepare; kept for the tone task's start.
void H_TONE_vInit(void);

// Sounds the buzzer at fFrequency Hz (truncated to a whole number) until the next call or
// H_TONE_vStopTone. Opens "/dev/buzzer0", else "/dev/buzzer", when the device is closed;
// with neither the tone is silent. Never opens the device under the notone option.
void H_TONE_vStartTone(float fFrequency);

// Silences the buzzer: closes the device when it is open.
void H_TONE_vStopTone(void);
