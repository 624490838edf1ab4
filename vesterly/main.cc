// Entry point of Vesterly.
int main() { return 0; }
