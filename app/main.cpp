// quorvex-sim: the simulator of the SDL system Quorvex.
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "system/quorvex_init.h"

int main(int argc, char** argv)
{
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InitSimulator(argc, argv);
    RunMainLoop();
}
