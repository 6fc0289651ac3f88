/*
 * Program entry: passes the arguments to `app_main` and returns its result.
 */
#include "app/app.hpp"

int main(int argc, char** argv)
{
    return tarvello::app_main(argc, argv);
}
