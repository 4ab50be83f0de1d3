// Entry of the product build.
#include "app/run.hpp"

int main(int argc, char** argv) { return tolvane::app::run(argc, argv); }
