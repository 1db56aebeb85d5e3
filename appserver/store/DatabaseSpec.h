#pragma once

#include <QString>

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

    // Throws Exception for a postgresql:// text that lacks a host or database name.
    static DatabaseSpec parse(const QString& text);
};
