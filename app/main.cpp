// quorvex-sim: the simulator of the SDL system Quorvex.
int main() { return 0; }
