// Placeholder until the generator exists.
int main() { return 0; }
