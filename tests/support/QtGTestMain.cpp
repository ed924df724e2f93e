/*
 * Runs the gtest suite while one application object lives.
 */
#include "toolkit/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Built after InitGoogleTest has removed gtest's flags from argv.
    tw::TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
