/*
 * The procedures of the server plugin rendo_fileop (librendo_fileop.so), for
 * a system database on a machine whose Firebird engine can load the plugin:
 * the database server, or a stand-alone machine where it is installed in
 * <Firebird plugins>/udr. Applied after system.sql (db/create-database
 * --udr); creating them fails where the plugin cannot be loaded.
 *
 * The file procedures act with the rights of the process that hosts the
 * engine, so the plugin confines them to the folders that the server's
 * DatabaseAccess setting names ("Restrict dir1;dir2"): every path, made
 * absolute with "..", "." and symbolic links resolved, must lie strictly
 * below one of them, or the answer is WBOOL 0 and nothing is touched.
 * With DatabaseAccess Full or None no path qualifies.
 *
 *   FILEOPERATION  MODE "FEXIST" | "FCOPY" | "FDEL" (any case)
 *   DIRECTORYTEST  MODE "DEXIST" | "MKDIR" | "RMDIR" (any case)
 *   WBOOL 1: done; 0: failed or refused. Another MODE raises an error.
 *   LONGTOSHORTFILENAME: the canonical path when it exists inside those
 *   folders, otherwise LONGNAME unchanged.
 */

SET TERM ^ ;

CREATE OR ALTER PROCEDURE FILEOPERATION (
    MODE      VARCHAR(10) CHARACTER SET UTF8,
    FILEPATH1 VARCHAR(1024) CHARACTER SET UTF8,
    FILEPATH2 VARCHAR(1024) CHARACTER SET UTF8)
RETURNS (
    WBOOL     INTEGER)
EXTERNAL NAME 'rendo_fileop!fileoperation'
ENGINE UDR^

CREATE OR ALTER PROCEDURE DIRECTORYTEST (
    MODE      VARCHAR(10) CHARACTER SET UTF8,
    FILEPATH1 VARCHAR(1024) CHARACTER SET UTF8)
RETURNS (
    WBOOL     INTEGER)
EXTERNAL NAME 'rendo_fileop!directorytest'
ENGINE UDR^

CREATE OR ALTER PROCEDURE LONGTOSHORTFILENAME (
    LONGNAME  VARCHAR(1024) CHARACTER SET UTF8)
RETURNS (
    SHORTNAME VARCHAR(1024) CHARACTER SET UTF8)
EXTERNAL NAME 'rendo_fileop!longtoshortfilename'
ENGINE UDR^

/* The real password functions in place of system.sql's placeholders. */
CREATE OR ALTER FUNCTION PASSWORD_VERIFY (
    PASWORD VARCHAR(64) CHARACTER SET UTF8,
    STORED  VARCHAR(160) CHARACTER SET ASCII)
RETURNS BOOLEAN
EXTERNAL NAME 'rendo_fileop!password_verify'
ENGINE UDR^

CREATE OR ALTER FUNCTION PASSWORD_HASH (
    PASWORD VARCHAR(64) CHARACTER SET UTF8)
RETURNS VARCHAR(160) CHARACTER SET ASCII
EXTERNAL NAME 'rendo_fileop!password_hash'
ENGINE UDR^

SET TERM ; ^
COMMIT;

GRANT EXECUTE ON PROCEDURE FILEOPERATION TO USER NORDEN;
GRANT EXECUTE ON PROCEDURE DIRECTORYTEST TO USER NORDEN;
GRANT EXECUTE ON PROCEDURE LONGTOSHORTFILENAME TO USER NORDEN;
COMMIT;
