// The scale cases: the trace-0 run of Quorvex with extra producers, and with many timers set far ahead, so that
// a transition's cost can be compared with the plain run's as the model grows.
#pragma once

#include <string>

#include "simulation_run.h"

// True for the cases of this file.
bool IsScaleCase(xBenchCase benchCase);
// The monitor commands that grow the model before the run starts (ending with "Go").
std::string ScaleCaseCommands(xBenchCase benchCase);
const char* ScaleCaseName(xBenchCase benchCase);
// Runs, untimed, what is left of the case's set-up after the first stop: for the far timers, the passes up to the
// stop that "Proceed-Until 1" makes, where the timers are set and the run resumes.
void FinishScaleSetUp(xBenchCase benchCase);

// One measured scale case: its ns per transition.
struct xScaleFigure {
    xBenchCase benchCase;
    double nanoseconds;
};
// Prints each case's ns per transition with its ratio to the smallest, and the targets met or not.
void PrintScaleTargets(const xScaleFigure* figures, int count);
