#pragma once
#include <stdexcept>

// Redis could not be reached, or the connection broke mid-command.
class RedisUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Redis answered with an error reply, or with something the service never asks for.
class RedisError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
