#include "app/startup.h"

int main(int argc, char** argv) { return quelbix::RunQuelbix(argc, argv); }
