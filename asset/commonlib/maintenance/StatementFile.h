#pragma once

// The statement files that the asset line gives the MySQL client
// (ExecuteSqlFile) to book several statements as one: "START TRANSACTION;",
// the statements, "COMMIT;". The client stops at the first statement that
// fails and never reaches the COMMIT, so the server rolls back and the file
// takes effect whole or not at all (for DML on InnoDB tables; DDL commits by
// itself). Every statement is ended by ";" where its text does not end so:
// the client reads up to the next ";", and a designer's statement filled
// once per record would otherwise run into the next record's.

#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

// The file's text; statements that are only blanks are left out.
TESSILON_API std::string StatementFileText(const std::vector<std::string>& statements);

// Writes that text into the file at path, which the caller made for it
// (exclusively, mode 0600) and removes when the run is over; what the file
// held goes. False, with the system's reason in error, when anything written
// was lost.
TESSILON_API bool WriteStatementFile(const std::string& path, const std::vector<std::string>& statements,
                                     std::string& error);

}  // namespace Tessilon
