/*
 * The system database "ndaccdef.fdb": operators and their settings, the data
 * list of the company data sets, the data places, the era table.
 *
 * Run by db/create-database after CREATE DATABASE ... DEFAULT CHARACTER SET
 * SJIS_0208 on a connection with SET NAMES UTF8: this file is UTF-8, and the
 * server turns its Japanese literals into Shift_JIS (JIS X 0208 characters
 * only; the Windows extensions such as ① have no UTF-8 to SJIS_0208 mapping
 * and so do not appear in the scripts).
 *
 * Conventions: keys NOT NULL; every other column nullable with a default, so
 * that the program's partial inserts leave sane values. Paths are stored with
 * "/" and never end in a delimiter. Operator codes in the settings tables
 * (SYSDEF, SYSREG, STYLECOLOR, KENSAKUJYOKEN, LOGONUSERLIST.OPCODE) are the
 * program's OperatorCode: group number * 10000 + operator number; the group's
 * own settings use operator number 9999.
 */

SET SQL DIALECT 3;

/* ---- The data list (one row per company data set) ---------------------- */

/* Rows 1 to N (the profile's DataListCnt) of a group are the fixed data areas
   of the system folder; rows above N are data sets elsewhere. */
CREATE TABLE DATALIST (
    REC          INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(500) DEFAULT '',
    ENTTEXT      VARCHAR(40) DEFAULT '',
    SHOUGOU      VARCHAR(80) DEFAULT '',
    NETDRIVE     INTEGER DEFAULT 0,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0,
    KYOYULOCK    INTEGER DEFAULT 0,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(20) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       SMALLINT DEFAULT 0,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  SMALLINT DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_DATALIST PRIMARY KEY (REC, GROUPID)
);
CREATE INDEX IX_DATALIST_PASNAME ON DATALIST COMPUTED BY (UPPER(PASNAME));

/* The data lists of the further data places (DATAPLACEMAN). */
CREATE TABLE DATALIST_EX (
    DATAPLACEREC INTEGER NOT NULL,
    REC          INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(500) DEFAULT '',
    ENTTEXT      VARCHAR(40) DEFAULT '',
    SHOUGOU      VARCHAR(80) DEFAULT '',
    NETDRIVE     INTEGER DEFAULT 0,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0,
    KYOYULOCK    INTEGER DEFAULT 0,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(20) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       SMALLINT DEFAULT 0,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  SMALLINT DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_DATALIST_EX PRIMARY KEY (DATAPLACEREC, REC, GROUPID)
);
CREATE INDEX IX_DATALIST_EX_PASNAME ON DATALIST_EX COMPUTED BY (UPPER(PASNAME));

/* The members (distributed data sets) of a consolidated data set. */
CREATE TABLE CHILD_DATALIST (
    REC          INTEGER NOT NULL,
    ROWNO        INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    PASNAME      VARCHAR(500) DEFAULT '',
    ENTTEXT      VARCHAR(40) DEFAULT '',
    SHOUGOU      VARCHAR(80) DEFAULT '',
    NETDRIVE     INTEGER DEFAULT 0,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0,
    KYOYULOCK    INTEGER DEFAULT 0,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(20) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       SMALLINT DEFAULT 10,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  SMALLINT DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_CHILD_DATALIST PRIMARY KEY (REC, ROWNO, GROUPID)
);
CREATE INDEX IX_CHILD_DATALIST_PASNAME ON CHILD_DATALIST COMPUTED BY (UPPER(PASNAME));

/* The catalogue of a shared server, one list per drive letter. */
CREATE TABLE SERVERDATALIST (
    GROUPID      INTEGER NOT NULL,
    DRIVELETTER  CHAR(1) NOT NULL,
    REC          INTEGER NOT NULL,
    PASNAME      VARCHAR(500) DEFAULT '',
    ENTTEXT      VARCHAR(40) DEFAULT '',
    SHOUGOU      VARCHAR(80) DEFAULT '',
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(20) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       SMALLINT DEFAULT 0,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  SMALLINT DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_SERVERDATALIST PRIMARY KEY (GROUPID, DRIVELETTER, REC)
);
CREATE INDEX IX_SERVERDATALIST_PASNAME ON SERVERDATALIST (PASNAME);

CREATE TABLE CHILD_SERVERDATALIST (
    GROUPID      INTEGER NOT NULL,
    DRIVELETTER  CHAR(1) NOT NULL,
    REC          INTEGER NOT NULL,
    ROWNO        INTEGER NOT NULL,
    PASNAME      VARCHAR(500) DEFAULT '',
    ENTTEXT      VARCHAR(40) DEFAULT '',
    SHOUGOU      VARCHAR(80) DEFAULT '',
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    NENDO        INTEGER DEFAULT 0,
    KISHU        DATE,
    KIMATU       DATE,
    DATALOCK     INTEGER DEFAULT 0,
    TANTOU       INTEGER DEFAULT 0,
    VER_MAJOR    INTEGER DEFAULT 0,
    VER_MINOR1   INTEGER DEFAULT 0,
    VER_MINOR2   INTEGER DEFAULT 0,
    VER_TEXT     VARCHAR(20) DEFAULT '',
    UPDATE_LOCK  INTEGER DEFAULT 0,
    GASSAN       SMALLINT DEFAULT 10,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATA_STATUS  SMALLINT DEFAULT 0,
    YOBI1        VARCHAR(100) DEFAULT '',
    YOBI2        VARCHAR(100) DEFAULT '',
    YOBI3        VARCHAR(100) DEFAULT '',
    CONSTRAINT PK_CHILD_SERVERDATALIST PRIMARY KEY (GROUPID, DRIVELETTER, REC, ROWNO)
);

/* The data places: REC 0 is the standard place (the system folder), 1 to 99
   further folders; an empty NAME means the place is not in use. */
CREATE TABLE DATAPLACEMAN (
    REC          INTEGER NOT NULL,
    ORDERKBN     INTEGER DEFAULT 0,
    NAME         VARCHAR(40) DEFAULT '',
    PATH         VARCHAR(490) DEFAULT '',
    CONSTRAINT PK_DATAPLACEMAN PRIMARY KEY (REC),
    CONSTRAINT CK_DATAPLACEMAN_REC CHECK (REC BETWEEN 0 AND 99)
);

/* ---- Operators and their logons ----------------------------------------- */

/* PASHASH is never the password: a salted PBKDF2-HMAC-SHA256 hash written
   "PBKDF2-SHA256$<iterations>$<salt hex>$<hash hex>" by PASSWORD_HASH. NULL
   means no password was ever set, and then the operator cannot log on. */
CREATE TABLE OPERATOR (
    GROUPID      INTEGER NOT NULL,
    OPCODE       INTEGER NOT NULL,
    OPNAME       VARCHAR(40) DEFAULT '',
    OPKANA       VARCHAR(40) DEFAULT '',
    JOBLEVEL     INTEGER DEFAULT 0,
    JIMUSHO      INTEGER DEFAULT 0,
    OKINIIRI     VARCHAR(255) DEFAULT '',
    MYNUMBER_ADM INTEGER DEFAULT 0,
    PASHASH      VARCHAR(160) CHARACTER SET ASCII,
    CONSTRAINT PK_OPERATOR PRIMARY KEY (GROUPID, OPCODE),
    /* OperatorCode = group * 10000 + number; 9999 is the group's own code. */
    CONSTRAINT CK_OPERATOR_OPCODE CHECK (OPCODE BETWEEN 1 AND 9998)
);

/* One row per logged-on operator. OPCODE is the OperatorCode (the key the
   program deletes by at close), OPERATORCODE the operator number.
   ATTACHMENTID and DBUSER name the attachment that logged on and its
   database user, so that a record whose attachment has ended can be told
   from one still in use. */
CREATE TABLE LOGONUSERLIST (
    OPCODE       INTEGER NOT NULL,
    GROUPID      INTEGER NOT NULL,
    OPERATORCODE INTEGER NOT NULL,
    PCNAME       VARCHAR(255) DEFAULT '',
    APPVERSION   INTEGER DEFAULT 0,
    LOGONTIME    TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    ATTACHMENTID BIGINT,
    DBUSER       VARCHAR(63) CHARACTER SET UNICODE_FSS DEFAULT CURRENT_USER,
    CONSTRAINT PK_LOGONUSERLIST PRIMARY KEY (OPCODE)
);

/* ---- Settings ------------------------------------------------------------ */

/* One row per operator: screen and print settings of the accounting program. */
CREATE TABLE SYSDEF (
    OPCODE              INTEGER NOT NULL,
    DataDir             VARCHAR(500) DEFAULT '',
    PrinterName         VARCHAR(255) DEFAULT '',
    MFLeft              INTEGER DEFAULT 0,
    MFTop               INTEGER DEFAULT 0,
    MFWidth             INTEGER DEFAULT 0,
    MFHeight            INTEGER DEFAULT 0,
    LastMenu            INTEGER DEFAULT 0,
    FontName            VARCHAR(64) DEFAULT '',
    FontSize            INTEGER DEFAULT 0,
    FontStyle           INTEGER DEFAULT 0,
    FontCharSet         INTEGER DEFAULT 0,
    FontHeight          INTEGER DEFAULT 0,
    GridResize          INTEGER DEFAULT 0,
    ShowHint            INTEGER DEFAULT 0,
    GridMaxRow          INTEGER DEFAULT 0,
    GridRsiz            INTEGER DEFAULT 0,
    ClientColor         INTEGER DEFAULT 0,
    ClientColor1        INTEGER DEFAULT 0,
    ClientColor2        INTEGER DEFAULT 0,
    ClientColor3        INTEGER DEFAULT 0,
    ForeColor           INTEGER DEFAULT 0,
    BorderColor         INTEGER DEFAULT 0,
    ActiveColor         INTEGER DEFAULT 0,
    ThruBorderColor     INTEGER DEFAULT 0,
    ColHeaderColor      INTEGER DEFAULT 0,
    FixedTopColor       INTEGER DEFAULT 0,
    RowHeaderColor      INTEGER DEFAULT 0,
    FixedLeftColor      INTEGER DEFAULT 0,
    TotalColor          INTEGER DEFAULT 0,
    NetColor1           INTEGER DEFAULT 0,
    NetColor2           INTEGER DEFAULT 0,
    PLineColor1         INTEGER DEFAULT 0,
    PLineColor2         INTEGER DEFAULT 0,
    PreviewZOOM         INTEGER DEFAULT 0,
    PanelColor          INTEGER DEFAULT 0,
    PanelBackColor      INTEGER DEFAULT 0,
    MenuPrintSw         INTEGER DEFAULT 0,
    Shouhyou            INTEGER DEFAULT 0,
    HojWait             INTEGER DEFAULT 0,
    DicSwitch           INTEGER DEFAULT 0,
    DicTekAuto          INTEGER DEFAULT 0,
    DicTorAuto          INTEGER DEFAULT 0,
    DicUsednt           INTEGER DEFAULT 0,
    DicType             INTEGER DEFAULT 0,
    DicNum1             INTEGER DEFAULT 0,
    DicNum2             INTEGER DEFAULT 0,
    DicSortType         INTEGER DEFAULT 0,
    ColHeaderGradColor1 INTEGER DEFAULT 0,
    ColHeaderGradColor2 INTEGER DEFAULT 0,
    ShowDataSentaku     INTEGER DEFAULT 0,
    /* the shared location last chosen (SharedServerPath) */
    ZenkaiDrive         VARCHAR(500) DEFAULT '',
    UserPrint           INTEGER DEFAULT 0,
    SwkTotal            INTEGER DEFAULT 0,
    SwkLine             INTEGER DEFAULT 0,
    KingakuPlus         INTEGER DEFAULT 0,
    ZeroPrint           INTEGER DEFAULT 0,
    SankakuPlus         INTEGER DEFAULT 0,
    TEK_AUTOUP          INTEGER DEFAULT 0,
    TOR_AUTOUP          INTEGER DEFAULT 0,
    Reserve1            INTEGER DEFAULT 0,
    Reserve2            INTEGER DEFAULT 0,
    Reserve3            INTEGER DEFAULT 0,
    Reserve4            INTEGER DEFAULT 0,
    Reserve5            INTEGER DEFAULT 0,
    SSTR                VARCHAR(1024) DEFAULT '',
    CONSTRAINT PK_SYSDEF PRIMARY KEY (OPCODE)
);

/* Typed registry per operator: STYPE "文字", "論理", "日付", "整数" or "金額". */
CREATE TABLE SYSREG (
    OPCODE       INTEGER NOT NULL,
    SCODE        VARCHAR(60) NOT NULL,
    STYPE        VARCHAR(10) DEFAULT '',
    STEXT        VARCHAR(1024),
    CONSTRAINT PK_SYSREG PRIMARY KEY (OPCODE, SCODE)
);

/* Installation-wide values: row 10 the office (SSTR lines NAME=, JYUSHO=,
   TEL=), row 20 RESERVE1 = every operator may use every data set. */
CREATE TABLE SYSTEMINI (
    REC          INTEGER NOT NULL,
    RESERVE1     INTEGER DEFAULT 0,
    RESERVE2     INTEGER DEFAULT 0,
    RESERVE3     INTEGER DEFAULT 0,
    RESERVE4     INTEGER DEFAULT 0,
    RESERVE5     INTEGER DEFAULT 0,
    SSTR         VARCHAR(1024) DEFAULT '',
    CONSTRAINT PK_SYSTEMINI PRIMARY KEY (REC)
);

/* Colours and remembered screen values per operator and style name. */
CREATE TABLE STYLECOLOR (
    OPCODE       INTEGER NOT NULL,
    STYLENAME    VARCHAR(40) NOT NULL,
    LINECOLOR1   INTEGER DEFAULT -1,
    LINECOLOR2   INTEGER DEFAULT -1,
    LINECOLOR3   INTEGER DEFAULT -1,
    LINECOLOR4   INTEGER DEFAULT -1,
    LINECOLOR5   INTEGER DEFAULT -1,
    NETCOLOR1    INTEGER DEFAULT -1,
    NETCOLOR2    INTEGER DEFAULT -1,
    SSTR         VARCHAR(1024) DEFAULT '',
    CONSTRAINT PK_STYLECOLOR PRIMARY KEY (OPCODE, STYLENAME)
);

/* Search conditions of the data lists: list type 0 the data selection, 1 the
   shared data selection. */
CREATE TABLE KENSAKUJYOKEN (
    OPCODE       INTEGER NOT NULL,
    LISTTYPE     INTEGER NOT NULL,
    JYOKENUSE    INTEGER DEFAULT 0,
    DATATYPE     INTEGER DEFAULT 0,
    CODETYPE     INTEGER DEFAULT 0,
    DATACODE     VARCHAR(20) DEFAULT '',
    DATANAME     VARCHAR(80) DEFAULT '',
    TANTO        INTEGER DEFAULT 0,
    DATAVER      VARCHAR(20) DEFAULT '',
    SEIHINNAME   VARCHAR(80) DEFAULT '',
    SORTCOL      INTEGER DEFAULT 0,
    SORTTYPE     INTEGER DEFAULT 0,
    CONSTRAINT PK_KENSAKUJYOKEN PRIMARY KEY (OPCODE, LISTTYPE)
);

/* The era calendar; YEAROFFSET is the Gregorian year of the era's first day. */
CREATE TABLE GENGO (
    GSIGN        VARCHAR(2) NOT NULL,
    GNAME        VARCHAR(10) NOT NULL,
    STARTDATE    DATE NOT NULL,
    YEAROFFSET   INTEGER NOT NULL,
    CONSTRAINT PK_GENGO PRIMARY KEY (GSIGN)
);
COMMIT;

INSERT INTO GENGO (GSIGN, GNAME, STARTDATE, YEAROFFSET) VALUES ('R', '令和', DATE '2019-05-01', 2019);
INSERT INTO GENGO (GSIGN, GNAME, STARTDATE, YEAROFFSET) VALUES ('H', '平成', DATE '1989-01-08', 1989);
INSERT INTO GENGO (GSIGN, GNAME, STARTDATE, YEAROFFSET) VALUES ('S', '昭和', DATE '1926-12-25', 1926);
INSERT INTO GENGO (GSIGN, GNAME, STARTDATE, YEAROFFSET) VALUES ('T', '大正', DATE '1912-07-30', 1912);
INSERT INTO GENGO (GSIGN, GNAME, STARTDATE, YEAROFFSET) VALUES ('M', '明治', DATE '1868-09-08', 1868);
COMMIT;

/* ---- Operator passwords -------------------------------------------------- */

/* Firebird 3 has no cryptographic hash (HASH() is a 64-bit checksum;
   CRYPT_HASH arrives with Firebird 4), so the hashes are computed by the
   server plugin rendo_fileop. These placeholders keep the database usable
   where the plugin is not installed: the logon then fails with this message
   instead of accepting or refusing silently. db/udr/procedures.sql replaces
   them with the plugin's functions. */
CREATE EXCEPTION E_PASSWORD_MODULE
    'オペレータのパスワード照合に必要なプラグイン rendo_fileop が登録されていません。';
COMMIT;

SET TERM ^ ;

CREATE OR ALTER FUNCTION PASSWORD_VERIFY (
    PASWORD VARCHAR(64) CHARACTER SET UTF8,
    STORED  VARCHAR(160) CHARACTER SET ASCII)
RETURNS BOOLEAN
AS
BEGIN
    EXCEPTION E_PASSWORD_MODULE;
END^

CREATE OR ALTER FUNCTION PASSWORD_HASH (
    PASWORD VARCHAR(64) CHARACTER SET UTF8)
RETURNS VARCHAR(160) CHARACTER SET ASCII
AS
BEGIN
    EXCEPTION E_PASSWORD_MODULE;
END^

COMMIT^

/* The logon check. NUM 0: logged on; 1: logged on beside a record of the
   same computer (replaced when its program ended without logging off or
   cannot be judged, kept when its attachment still runs, so that the close
   of this logon leaves it alone); -1: unknown operator or wrong password;
   -3: the operator is logged on from another computer. LOGINCODE
   is the operator number, JOBLEVEL the job level; both 0 when refused. The
   logon record is written in the caller's transaction.

   A record whose attachment no longer exists (its program was killed) does
   not hold the operator: it is removed first. The monitoring tables show an
   ordinary user only the attachments of its own database user, so only
   records of the caller's user are judged; a record without an attachment
   (written by another program) is kept. A record that another transaction
   is writing at this moment is a lock conflict that reaches the caller,
   which may try again. */
CREATE OR ALTER PROCEDURE LOGONUSERTEST (
    PCNAME     VARCHAR(255),
    GROUPID    INTEGER,
    OPCODE     INTEGER,
    APPVERSION INTEGER,
    PASWORD    VARCHAR(64))
RETURNS (
    NUM        INTEGER,
    LOGINCODE  INTEGER,
    JOBLEVEL   INTEGER)
AS
DECLARE VARIABLE KNOWN SMALLINT = 0;
DECLARE VARIABLE STORED VARCHAR(160) CHARACTER SET ASCII;
DECLARE VARIABLE OPERATORLEVEL INTEGER;
DECLARE VARIABLE OPERATORKEY INTEGER;
BEGIN
    NUM = -1;
    LOGINCODE = 0;
    JOBLEVEL = 0;

    IF (GROUPID IS NOT NULL AND OPCODE IS NOT NULL) THEN
        SELECT 1, O.PASHASH, O.JOBLEVEL
          FROM OPERATOR O
         WHERE O.GROUPID = :GROUPID AND O.OPCODE = :OPCODE
          INTO :KNOWN, :STORED, :OPERATORLEVEL;

    /* An unknown code costs as much as a wrong password, so the time taken
       does not tell which codes exist. */
    IF (KNOWN = 0 OR STORED IS NULL) THEN
    BEGIN
        KNOWN = 0;
        STORED = 'PBKDF2-SHA256$600000$31aae7bd007d1b5aaa6c129ab298d831$a9c94bc652e496df4896b5efec99f96314256bfb265466fbc8b2b077ba209685';
    END
    IF (PASSWORD_VERIFY(COALESCE(:PASWORD, ''), :STORED) IS DISTINCT FROM TRUE OR KNOWN = 0) THEN
    BEGIN
        SUSPEND;
        EXIT;
    END

    OPERATORKEY = GROUPID * 10000 + OPCODE;
    DELETE FROM LOGONUSERLIST L
     WHERE L.OPCODE = :OPERATORKEY
       AND L.ATTACHMENTID IS NOT NULL
       AND L.DBUSER = CURRENT_USER
       AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A
                        WHERE A.MON$ATTACHMENT_ID = L.ATTACHMENTID);

    IF (EXISTS (SELECT 1 FROM LOGONUSERLIST L
                 WHERE L.OPCODE = :OPERATORKEY
                   AND UPPER(L.PCNAME) IS DISTINCT FROM UPPER(:PCNAME))) THEN
        NUM = -3;
    ELSE IF (EXISTS (SELECT 1 FROM LOGONUSERLIST L WHERE L.OPCODE = :OPERATORKEY)) THEN
    BEGIN
        /* A record of the caller's user whose attachment outlived the
           clean-up above belongs to a program of this computer that is still
           running: it stays that program's, whose close removes it. */
        IF (NOT EXISTS (SELECT 1 FROM LOGONUSERLIST L
                         WHERE L.OPCODE = :OPERATORKEY
                           AND L.ATTACHMENTID IS NOT NULL
                           AND L.ATTACHMENTID IS DISTINCT FROM CURRENT_CONNECTION
                           AND L.DBUSER = CURRENT_USER)) THEN
            UPDATE LOGONUSERLIST
               SET GROUPID = :GROUPID, OPERATORCODE = :OPCODE, PCNAME = :PCNAME,
                   APPVERSION = :APPVERSION, LOGONTIME = CURRENT_TIMESTAMP,
                   ATTACHMENTID = CURRENT_CONNECTION, DBUSER = CURRENT_USER
             WHERE OPCODE = :OPERATORKEY;
        NUM = 1;
    END
    ELSE
    BEGIN
        INSERT INTO LOGONUSERLIST (OPCODE, GROUPID, OPERATORCODE, PCNAME, APPVERSION,
                                   LOGONTIME, ATTACHMENTID, DBUSER)
        VALUES (:OPERATORKEY, :GROUPID, :OPCODE, :PCNAME, :APPVERSION,
                CURRENT_TIMESTAMP, CURRENT_CONNECTION, CURRENT_USER);
        NUM = 0;
    END

    IF (NUM IN (0, 1)) THEN
    BEGIN
        LOGINCODE = OPCODE;
        JOBLEVEL = COALESCE(OPERATORLEVEL, 0);
    END
    SUSPEND;
END^

/* Changes an operator's own password; the old one must be given. NUM 0:
   changed; -1: unknown operator or wrong old password. Setting a password
   without the old one is left to the database owner:
   UPDATE OPERATOR SET PASHASH = PASSWORD_HASH(...). */
CREATE OR ALTER PROCEDURE SP_OPERATOR_PASSWORD (
    GROUPID     INTEGER,
    OPCODE      INTEGER,
    OLDPASWORD  VARCHAR(64),
    NEWPASWORD  VARCHAR(64))
RETURNS (
    NUM         INTEGER)
AS
DECLARE VARIABLE STORED VARCHAR(160) CHARACTER SET ASCII;
BEGIN
    NUM = -1;
    SELECT O.PASHASH FROM OPERATOR O
     WHERE O.GROUPID = :GROUPID AND O.OPCODE = :OPCODE
      INTO :STORED;
    IF (STORED IS NOT NULL AND NEWPASWORD IS NOT NULL
        AND PASSWORD_VERIFY(COALESCE(:OLDPASWORD, ''), :STORED) IS NOT DISTINCT FROM TRUE) THEN
    BEGIN
        UPDATE OPERATOR SET PASHASH = PASSWORD_HASH(:NEWPASWORD)
         WHERE GROUPID = :GROUPID AND OPCODE = :OPCODE;
        NUM = 0;
    END
    SUSPEND;
END^

/* Creates the data list rows 1 to MAXCNT of a new data place in DATALIST_EX:
   empty areas in the folders PATH/0001, PATH/0002, ..., for the group of the
   operator logged on through this connection (10000, the group of every
   installation without group mode, when there is none). Rows that already
   exist are kept; the numbers of the rows created are returned. */
CREATE OR ALTER PROCEDURE SP_DATALIST_INSERT (
    DATAPLACEREC INTEGER,
    PATH         VARCHAR(490),
    MAXCNT       INTEGER)
RETURNS (
    REC          INTEGER)
AS
DECLARE VARIABLE PLACEGROUP INTEGER;
DECLARE VARIABLE FOLDER VARCHAR(490);
DECLARE VARIABLE N INTEGER = 1;
BEGIN
    FOLDER = TRIM(TRAILING '/' FROM TRIM(COALESCE(:PATH, '')));
    IF (DATAPLACEREC IS NULL OR MAXCNT IS NULL OR FOLDER = '') THEN
        EXIT;

    SELECT FIRST 1 L.GROUPID FROM LOGONUSERLIST L
     WHERE L.ATTACHMENTID = CURRENT_CONNECTION
      INTO :PLACEGROUP;
    PLACEGROUP = COALESCE(PLACEGROUP, 10000);

    /* Folder names have four digits. */
    WHILE (N <= MAXCNT AND N <= 9999) DO
    BEGIN
        IF (NOT EXISTS (SELECT 1 FROM DATALIST_EX D
                         WHERE D.DATAPLACEREC = :DATAPLACEREC AND D.REC = :N
                           AND D.GROUPID = :PLACEGROUP)) THEN
        BEGIN
            INSERT INTO DATALIST_EX (DATAPLACEREC, REC, GROUPID, PASNAME, ENTTEXT, NETDRIVE, NENDO)
            VALUES (:DATAPLACEREC, :N, :PLACEGROUP, :FOLDER || '/' || LPAD(:N, 4, '0'), '', 0, 0);
            REC = N;
            SUSPEND;
        END
        N = N + 1;
    END
END^

SET TERM ; ^
COMMIT;

/* ---- Rights ----------------------------------------------------------------
   The program attaches as the database user NORDEN (its default DbUser). It
   may read but not change OPERATOR: passwords are changed only through
   SP_OPERATOR_PASSWORD, which checks the old one. */
GRANT ALL ON DATALIST TO USER NORDEN;
GRANT ALL ON DATALIST_EX TO USER NORDEN;
GRANT ALL ON CHILD_DATALIST TO USER NORDEN;
GRANT ALL ON SERVERDATALIST TO USER NORDEN;
GRANT ALL ON CHILD_SERVERDATALIST TO USER NORDEN;
GRANT ALL ON DATAPLACEMAN TO USER NORDEN;
GRANT SELECT ON OPERATOR TO USER NORDEN;
GRANT ALL ON LOGONUSERLIST TO USER NORDEN;
GRANT ALL ON SYSDEF TO USER NORDEN;
GRANT ALL ON SYSREG TO USER NORDEN;
GRANT ALL ON SYSTEMINI TO USER NORDEN;
GRANT ALL ON STYLECOLOR TO USER NORDEN;
GRANT ALL ON KENSAKUJYOKEN TO USER NORDEN;
GRANT SELECT ON GENGO TO USER NORDEN;
GRANT EXECUTE ON PROCEDURE LOGONUSERTEST TO USER NORDEN;
GRANT EXECUTE ON PROCEDURE SP_OPERATOR_PASSWORD TO USER NORDEN;
GRANT EXECUTE ON PROCEDURE SP_DATALIST_INSERT TO USER NORDEN;

GRANT USAGE ON EXCEPTION E_PASSWORD_MODULE TO FUNCTION PASSWORD_VERIFY;
GRANT USAGE ON EXCEPTION E_PASSWORD_MODULE TO FUNCTION PASSWORD_HASH;
GRANT SELECT ON OPERATOR TO PROCEDURE LOGONUSERTEST;
GRANT ALL ON LOGONUSERLIST TO PROCEDURE LOGONUSERTEST;
GRANT EXECUTE ON FUNCTION PASSWORD_VERIFY TO PROCEDURE LOGONUSERTEST;
GRANT SELECT, UPDATE ON OPERATOR TO PROCEDURE SP_OPERATOR_PASSWORD;
GRANT EXECUTE ON FUNCTION PASSWORD_VERIFY TO PROCEDURE SP_OPERATOR_PASSWORD;
GRANT EXECUTE ON FUNCTION PASSWORD_HASH TO PROCEDURE SP_OPERATOR_PASSWORD;
GRANT SELECT ON LOGONUSERLIST TO PROCEDURE SP_DATALIST_INSERT;
GRANT ALL ON DATALIST_EX TO PROCEDURE SP_DATALIST_INSERT;
COMMIT;
