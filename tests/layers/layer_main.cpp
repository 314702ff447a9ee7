// Nothing to run: the program exists so that its link proves one layer of the
// game needs nothing from the layers above it.
int main() { return 0; }
