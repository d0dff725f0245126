/*
 * Hands the command line and the standard streams to app::runApp and returns its result.
 */
#include <iostream>

#include "app/app.h"

int main(int argc, char** argv) { return app::runApp(argc, argv, std::cin, std::cout, std::cerr); }
