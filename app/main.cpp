// zorva: the program's entry point.  Start-up, the main loop and the end are
// the shell's; this file only hands over to it.
int main() { return 0; }
