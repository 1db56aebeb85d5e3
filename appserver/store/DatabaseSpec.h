#pragma once

#include <QString>
#include <chrono>

// Where the data lives: a SQLite file path, or a PostgreSQL server written
// postgresql://user[:password]@host:port/dbname.
struct DatabaseSpec {
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString path; // SQLite file
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString databaseName;
    // PostgreSQL only: how long opening a connection may take, and one statement (0: no limit).
    std::chrono::seconds connectTimeout{5};
    std::chrono::seconds statementTimeout{30};

    // Throws Exception for a postgresql:// text that lacks a host or database name.
    static DatabaseSpec parse(const QString& text);
};
