// Never run, only linked: against the shell's own libraries and no backend, so
// that the build fails as soon as the shell calls into the commands, the
// loaded-file state or DuckDB, which reach it only through the invoke handler.
#include "shell/app_builder.h"

int main() { return lumvale::shell::make_app_builder() ? 0 : 1; }
