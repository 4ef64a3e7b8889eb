/*
 * Defines the shared state S; resetProgramState assigns a default-constructed MainVLP.
 */
#include "frame/State.h"



namespace velpo {

MainVLP S;

void resetProgramState() { S = MainVLP{}; }

}  // namespace velpo
