// One scratch PostgreSQL server for all tests of an executable, started before
// the first test and stopped after the last (also when tests failed). Tests of
// the server driver skip, saying why, only when no server is installed.
#pragma once

#include "scratch_postgres.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ivora::history {

class PostgresEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (ScratchPostgres::binaries_folder().isEmpty()) return;
        try {
            server() = std::make_unique<ScratchPostgres>();
        } catch (const Error& error) {
            start_error() = error.what();
        }
    }
    void TearDown() override { server().reset(); }

    static std::unique_ptr<ScratchPostgres>& server() {
        static std::unique_ptr<ScratchPostgres> instance;
        return instance;
    }
    static std::string& start_error() {
        static std::string message;
        return message;
    }
};

// Including this header gives the executable the server.
inline ::testing::Environment* const postgres_environment =
    ::testing::AddGlobalTestEnvironment(new PostgresEnvironment);

// In a test body: the running server, or skip or fail saying why.
#define IVORA_REQUIRE_POSTGRES()                                                             \
    do {                                                                                     \
        if (ScratchPostgres::binaries_folder().isEmpty())                                    \
            GTEST_SKIP() << "PostgreSQL server binaries are missing (install 'postgresql')"; \
        ASSERT_TRUE(PostgresEnvironment::server()) << PostgresEnvironment::start_error();    \
    } while (false)

}  // namespace ivora::history
