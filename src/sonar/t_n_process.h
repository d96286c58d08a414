// Processing task (task 11, mailbox M_PROCESS, published as 'TSNR'): turns each sonar return
// the ping task hands it into display material and gives the descriptor back to the pool.
#pragma once

// The task body; returns after CMD_ID_SHUTDOWN once its mailbox is empty.
void T_N_PROCESS_vMain(void);
