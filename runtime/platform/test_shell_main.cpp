// Process entry of the test shell: pellix_testshell script.tcl ?arg ...?
#include "runtime/application.h"

#ifndef PELLIX_SYSTEM_TM_PATH
#define PELLIX_SYSTEM_TM_PATH ""
#endif

int main(int argc, char *argv[]) {
    return Et_RunTestShell(argc, argv, PELLIX_SYSTEM_TM_PATH);
}
