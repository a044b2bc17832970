// Prints the program's build stamp as the about box shows it.

#include <cstdio>

#include "editor/BuildStamp.h"

int probePart();

int main()
{
    std::printf("Built on %s at %s (%d)\n", edgeform::buildDate(), edgeform::buildTime(), probePart());
    return 0;
}
