#pragma once
// The few operations through which the tool reaches its database: opening a
// connection from a data-link (".UDL") file, describing the open connection,
// executing one batch and reporting a failed one. A connection that is gone
// ends the program. The connection and command belong to the caller.
#include "platform/ado/ADO.h"
#include <QString>

namespace orn9_ado {

// The last batch handed to SQLAusfuehren, as the caller gave it (before the
// quote replacement); error reports quote it.
QString LetzteSQLAnweisung();

// The first line of a data-link file that begins with "Provider=" (letter case
// by the user's locale); empty when the file is missing or holds no such line.
// The file is UTF-16 little-endian, with or without byte-order mark. Throws
// platform::EFileError when the file exists but cannot be read.
QString UDLVerbindungsText(const QString& dateiName);
// The same for the bytes of a data-link file.
QString UDLVerbindungsTextAusInhalt(const QByteArray& inhalt);

// (Re)opens the connection from the data-link file; true when it is open
// afterwards. Relative data sources are taken from the data-link file's folder.
bool UDLVerbinden(platform::TADOConnection* con, const QString& dateiName, bool melden);

// Server name and database name of the open connection, joined by ":".
QString VerbindungsBeschreibung(platform::TADOConnection* con);

// The text a batch is sent as. Scripts written for this tool use "..." for
// strings and names, so every double quote becomes a single quote, except
// where it is data or commentary: inside a single-quoted literal ('' is a
// quote inside it), a "--" comment (to the line's end) or a /* */ comment
// (nested, as SQL Server and PostgreSQL read them). Otherwise
// 'Robert "Bumps" Blackwell' would break its statement and
// 'x"); DELETE FROM t; --' would run the DELETE. The rule is SqlReading's
// (SqlReading.h), which the script check follows too.
QString SQLBefehlsText(const QString& anweisung);
// The same for a batch in UTF-8.
QByteArray SQLBefehlsText(const QByteArray& anweisung);

// Executes one batch as its SQLBefehlsText. False when there was nothing to
// execute. A failure is reported and then thrown on; a batch stopped by
// TADOConnection::Cancel is thrown on without a report.
bool SQLAusfuehren(platform::TADOCommand* cmd, const QString& anweisung);
// The same with the batch's SQLBefehlsText made beforehand, for a caller that
// prepares its next batch while the server works on the current one.
bool SQLAusfuehren(platform::TADOCommand* cmd, const QString& anweisung, const QString& befehlsText);
// The same for a batch and its SQLBefehlsText in UTF-8, handed to the client
// library as they are (TADOCommand::ExecuteUtf8).
bool SQLAusfuehren(platform::TADOCommand* cmd, const QByteArray& anweisung, const QByteArray& befehlsText);

// Reports a failed batch; ends the program when the connection is gone.
void SQLFehler(const platform::Exception& fehler, const QString& zusatz);

// Tells the user that the connection is gone and ends the program with the
// exit code (platform::TerminateProgram). Does not return.
[[noreturn]] void VerbindungVerloren(int exitCode, const QString& bericht);

void Initialize();
void Finalize();

} // namespace orn9_ado
