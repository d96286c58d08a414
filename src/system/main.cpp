// Process entry of the unit program. Filled in by the process-entry module.
int main() { return 0; }
