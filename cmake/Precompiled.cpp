// The target that makes a precompiled header (cmake/Precompiled.cmake) needs a source of its own.
