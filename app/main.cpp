// heartpath: the one executable of the game and its tools.
int main() { return 0; }
