// Linked with the whole of one floor of the engine and only the floors below it: the link
// fails when the floor calls up into a floor above it.
int main() { return 0; }
