// The reference of the splash benchmark: a program that does nothing but is linked against
// the same shared libraries as the unit program, so starting it costs what loading them costs.
int main() { return 0; }
