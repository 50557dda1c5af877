// Process entry of the program: hands the argument vector (program name first) to the runtime.
#include "runtime/application.h"

int main(int argc, char *argv[]) {
    return Et_RunApplication(argc, argv);
}
