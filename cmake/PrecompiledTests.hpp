// What the tests read beside the code's own headers (cmake/PrecompiledCode.hpp): the test
// framework and picture files.

#include "cmake/PrecompiledCode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
