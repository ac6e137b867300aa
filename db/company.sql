/*
 * A company database "ndacc.fdb": one company's accounts for one fiscal year.
 * Only what the link program reads and writes is kept here: the basic
 * settings, the registry, the schema version, accounts, branches and
 * departments, operator rights, the journal counts and the fixed-asset
 * register.
 *
 * Run by db/create-database after CREATE DATABASE ... DEFAULT CHARACTER SET
 * SJIS_0208 on a connection with SET NAMES UTF8 (see system.sql).
 *
 * Amounts are NUMERIC(18,4) (yen with four decimals), rates NUMERIC(9,5)
 * (exact: 0.200, 0.06552), dates DATE (NULL = no date). Keys NOT NULL; other
 * columns nullable with a default.
 */

SET SQL DIALECT 3;

/* ---- Basic settings ------------------------------------------------------ */

/* One row, REC 1. */
CREATE TABLE ACCDEF1 (
    REC             INTEGER NOT NULL,
    GROUPID         INTEGER DEFAULT 10000,
    ENTTEXT         VARCHAR(40) DEFAULT '',
    TANTOU          INTEGER DEFAULT 0,
    GYOUSHU         VARCHAR(40) DEFAULT '',
    /* 1 corporation, 2 individual, 3 medical corporation */
    DATATYPE        INTEGER DEFAULT 1,
    /* 1 general, 2 real estate, 3 clinic, 4 agriculture */
    CODETYPE        INTEGER DEFAULT 1,
    SCODE1          VARCHAR(20) DEFAULT '',
    SCODE2          VARCHAR(20) DEFAULT '',
    SKANA           VARCHAR(80) DEFAULT '',
    SHOUGOU         VARCHAR(80) DEFAULT '',
    POST            VARCHAR(10) DEFAULT '',
    ADD1            VARCHAR(80) DEFAULT '',
    ADD2            VARCHAR(80) DEFAULT '',
    TEL             VARCHAR(20) DEFAULT '',
    AO_ADD1         VARCHAR(80) DEFAULT '',
    AO_ADD2         VARCHAR(80) DEFAULT '',
    AO_KANA         VARCHAR(80) DEFAULT '',
    AO_SIMEI        VARCHAR(40) DEFAULT '',
    AO_GYOUSHU      VARCHAR(40) DEFAULT '',
    AO_YAGO         VARCHAR(40) DEFAULT '',
    AO_KANYU        VARCHAR(40) DEFAULT '',
    AO_TEL          VARCHAR(20) DEFAULT '',
    AO_SHOKUGYO1    VARCHAR(40) DEFAULT '',
    AO_SHOKUGYO2    VARCHAR(40) DEFAULT '',
    MAIL            VARCHAR(100) DEFAULT '',
    /* first days of the year before last and of the previous year */
    zzKISHU         DATE,
    zKISHU          DATE,
    NENDO           INTEGER DEFAULT 1,
    KISHU           DATE,
    KIMATU          DATE,
    /* the day from which the data set holds entries, and its month number
       within the fiscal year (1-12) */
    KAISI           DATE,
    /* monthly closing day: 1-28, or 99 for the month end */
    SIME            INTEGER DEFAULT 99,
    KAISINO         INTEGER DEFAULT 1,
    GENGOU_FLG      INTEGER DEFAULT 0,
    GENGOU_HOSEI    INTEGER DEFAULT 0,
    GENGOU_NAME     VARCHAR(10) DEFAULT '',
    YAKUMEI1        VARCHAR(40) DEFAULT '',
    YAKUMEI2        VARCHAR(40) DEFAULT '',
    YAKUMEI3        VARCHAR(40) DEFAULT '',
    OLD_TAX_RATE1   NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE2   NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE3   NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE4   NUMERIC(18,4) DEFAULT 0,
    OLD_TAX_RATE5   NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE1   NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE2   NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE3   NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE4   NUMERIC(18,4) DEFAULT 0,
    NEW_TAX_RATE5   NUMERIC(18,4) DEFAULT 0,
    CHG_DAYS1       DATE,
    CHG_DAYS2       DATE,
    CHG_DAYS3       DATE,
    CHG_DAYS4       DATE,
    CHG_DAYS5       DATE,
    KANSA_FIXDATE   DATE,
    KANSA_DATE      DATE,
    CALCU           INTEGER DEFAULT 0,
    TAXU_HASUU      INTEGER DEFAULT 0,
    TAXH_HASUU      INTEGER DEFAULT 0,
    TAXDEFUH        INTEGER DEFAULT 0,
    TAXKANNI        INTEGER DEFAULT 0,
    TAXJIGYOU       INTEGER DEFAULT 0,
    GENKAPRINT      INTEGER DEFAULT 0,
    KANSA_LOCK      INTEGER DEFAULT 0,
    TEGATADICSW     INTEGER DEFAULT 0,
    CASHFLOWSW      INTEGER DEFAULT 0,
    /* rounding of lump-sum assets: 0 truncate, 1 half up, 2 up */
    SDAI_HASUU1     INTEGER DEFAULT 0,
    SDAI_HASUU2     INTEGER DEFAULT 0,
    CONVERT         INTEGER DEFAULT 0,
    SHOUHYOU        INTEGER DEFAULT 0,
    /* branch accounting: 0 none, 1 in use */
    SITEN           INTEGER DEFAULT 0,
    /* departments: 0 none, 1 profit and loss only, 2 all accounts */
    BUMON           INTEGER DEFAULT 0,
    /* 1 when updates of this data set are locked */
    DATALOCK        INTEGER DEFAULT 0,
    FUMEI_KCODE     INTEGER DEFAULT 0,
    GENKA_USE       INTEGER DEFAULT 0,
    GENKA_HWORD1    VARCHAR(20) DEFAULT '',
    GENKA_HWORD2    VARCHAR(20) DEFAULT '',
    GENKA_HWORD3    VARCHAR(20) DEFAULT '',
    GENKA_HWORD4    VARCHAR(20) DEFAULT '',
    GENKA_HWORD5    VARCHAR(20) DEFAULT '',
    /* the data password in the accounting program's enciphered form */
    PASWORD         VARCHAR(64) DEFAULT '',
    /* Columns of later schema versions; readers test for them. */
    KESSAN_KIKAN    INTEGER DEFAULT 0,
    CASHFLOW_KIKAN1 INTEGER DEFAULT 0,
    CASHFLOW_KIKAN2 INTEGER DEFAULT 0,
    SDAI_HASUU3     INTEGER DEFAULT 0,
    GENKA_HWORD6    VARCHAR(20) DEFAULT '',
    WEB_HOLDER      VARCHAR(40) DEFAULT '',
    KURIKOSI1       INTEGER DEFAULT 0,
    KURIKOSI2       INTEGER DEFAULT 0,
    CONSTRAINT PK_ACCDEF1 PRIMARY KEY (REC)
);

/* The accounts that have a fixed role ("現金", "仮払消費税", ...). */
CREATE TABLE ACCDEF2 (
    KNAME           VARCHAR(40) NOT NULL,
    KCODE           INTEGER NOT NULL,
    CONSTRAINT PK_ACCDEF2 PRIMARY KEY (KNAME)
);

/* Typed registry: ATYPE "文字", "論理", "日付", "整数" or "金額"; ATEXT is NULL
   for a value written with an unknown type. */
CREATE TABLE ACCREG (
    AGROUP          VARCHAR(40) NOT NULL,
    ACODE           VARCHAR(60) NOT NULL,
    ATYPE           VARCHAR(10) DEFAULT '',
    ATEXT           VARCHAR(1024),
    CONSTRAINT PK_ACCREG PRIMARY KEY (AGROUP, ACODE)
);

/* The schema version: one row, REC 1, rewritten by each update. One row
   keeps every reader in agreement, whether it takes the first row in
   ascending or in descending order. */
CREATE TABLE ACCVERSION (
    REC             INTEGER NOT NULL,
    MAJOR           INTEGER DEFAULT 0 NOT NULL,
    MINOR1          INTEGER DEFAULT 0 NOT NULL,
    MINOR2          INTEGER DEFAULT 0 NOT NULL,
    MEMO            VARCHAR(255) DEFAULT '',
    CONSTRAINT PK_ACCVERSION PRIMARY KEY (REC)
);

/* ---- Accounts, branches, departments ------------------------------------ */

/* KCODE is the internal account number, USERCODE the code users see. */
CREATE TABLE KAMOKUMST (
    KCODE           INTEGER NOT NULL,
    USERCODE        VARCHAR(10) DEFAULT '',
    KNAME           VARCHAR(40) DEFAULT '',
    KKANA           VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_KAMOKUMST PRIMARY KEY (KCODE)
);

/* Additional names of the total groups ("5880", ...). */
CREATE TABLE ACCTOTALNAME (
    KGROUP          VARCHAR(10) NOT NULL,
    KNAME           VARCHAR(40) DEFAULT '',
    PLUSNAME        VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_ACCTOTALNAME PRIMARY KEY (KGROUP)
);

/* Branches. The row whose SCODE is one space stands for the whole company
   and carries the link settings in XSTR7. Firebird compares strings without
   their trailing spaces, so "SCODE <> ''" leaves that row out. */
CREATE TABLE SISETUMST (
    SCODE           VARCHAR(10) NOT NULL,
    SNAME           VARCHAR(40) DEFAULT '',
    BUMEX           INTEGER DEFAULT 0,
    XSTR            VARCHAR(255) DEFAULT '',
    XSTR7           BLOB SUB_TYPE TEXT,
    SIWAKECOUNT     INTEGER DEFAULT 0,
    CONSTRAINT PK_SISETUMST PRIMARY KEY (SCODE)
);

CREATE TABLE BUMONMST (
    BCODE           VARCHAR(10) NOT NULL,
    BNAME           VARCHAR(40) DEFAULT '',
    CONSTRAINT PK_BUMONMST PRIMARY KEY (BCODE)
);

/* ---- Operator rights (OPCODE is the OperatorCode) ------------------------ */

/* An operator allowed to work on this data set, with the branch it starts in. */
CREATE TABLE OPDEFSISETU (
    OPCODE          INTEGER NOT NULL,
    SCODE           VARCHAR(10) DEFAULT '',
    CONSTRAINT PK_OPDEFSISETU PRIMARY KEY (OPCODE)
);

/* The branches an operator may work on. */
CREATE TABLE OPLICENSE (
    OPCODE          INTEGER NOT NULL,
    SCODE           VARCHAR(10) NOT NULL,
    CONSTRAINT PK_OPLICENSE PRIMARY KEY (OPCODE, SCODE)
);

/* ---- Journal and communication ids -------------------------------------- */

/* DELFLG 0 valid, 1 updated, 2 deleted; TAISHAKU 1 marks the first line of
   an entry. */
CREATE TABLE SIWAKE (
    REC             INTEGER NOT NULL,
    SCODE           VARCHAR(10) DEFAULT '',
    DENDATE         DATE,
    DELFLG          SMALLINT DEFAULT 0,
    TAISHAKU        SMALLINT DEFAULT 1,
    KARIKCODE       INTEGER DEFAULT 0,
    KASIKCODE       INTEGER DEFAULT 0,
    KINGAKU         NUMERIC(18,4) DEFAULT 0,
    TEKIYOU         VARCHAR(80) DEFAULT '',
    CONSTRAINT PK_SIWAKE PRIMARY KEY (REC)
);
CREATE INDEX IX_SIWAKE_DELFLG ON SIWAKE (DELFLG, TAISHAKU);
CREATE SEQUENCE GEN_SIWAKE_REC;

CREATE TABLE TUSIN_ID (
    REC             INTEGER NOT NULL,
    HOLDER          VARCHAR(40) DEFAULT '',
    PASWORD         VARCHAR(64) DEFAULT '',
    CONSTRAINT PK_TUSIN_ID PRIMARY KEY (REC)
);

/* ---- The fixed-asset register -------------------------------------------- */

/* One row per asset, read in KANRI, REC order. No foreign key to KAMOKUMST:
   an asset whose account is missing is simply not exported. */
CREATE TABLE KS_SISAN (
    REC                       INTEGER NOT NULL,
    KANRI                     INTEGER DEFAULT 0,
    KCODE                     INTEGER DEFAULT 0,
    SCODE                     VARCHAR(10) DEFAULT '',
    MEISYOU                   VARCHAR(60) DEFAULT '',
    SURYOU                    INTEGER DEFAULT 1,
    /* 1 straight-line, 2 declining-balance, 3 deferred (equal), 4 lump-sum,
       5 small-amount, 6 lease period */
    GSHOUHOU                  SMALLINT DEFAULT 0,
    SYUTODATE                 DATE,
    TAIYOUYY                  INTEGER DEFAULT 0,
    SYOUKIKANSTR              INTEGER DEFAULT 0,
    SYOUKIKANEND              INTEGER DEFAULT 0,
    SYUTOKIN                  NUMERIC(18,4) DEFAULT 0,
    MATUMISYOUKIN             NUMERIC(18,4) DEFAULT 0,
    SYOUKINKEI                NUMERIC(18,4) DEFAULT 0,
    KISOKIN                   NUMERIC(18,4) DEFAULT 0,
    SYOURITU                  NUMERIC(9,5) DEFAULT 0,
    FUTUSYOUKIN               NUMERIC(18,4) DEFAULT 0,
    WARISYOUKIN               NUMERIC(18,4) DEFAULT 0,
    /* The rate-table flags came with a later schema version; readers test
       for them. The columns after them are read as they stand. */
    TEIRITU250                SMALLINT DEFAULT 0,
    TEIRITU200                SMALLINT DEFAULT 0,
    SYUTOKUKAGAKUCHOSEI       NUMERIC(18,4) DEFAULT 0,
    KAITEISYUTOKUKAGAKU       NUMERIC(18,4) DEFAULT 0,
    ISINPKAITEISYUTOKUKAGAKU  SMALLINT DEFAULT 0,
    KAITEISYUTOKUKAGAKU_INPUT NUMERIC(18,4) DEFAULT 0,
    ZANKAHOSYOUGAKU           NUMERIC(18,4) DEFAULT 0,
    BIKOU                     VARCHAR(80) DEFAULT '',
    CONSTRAINT PK_KS_SISAN PRIMARY KEY (REC)
);
CREATE INDEX IX_KS_SISAN_GSHOUHOU ON KS_SISAN (GSHOUHOU, KANRI, REC);
CREATE SEQUENCE GEN_KS_SISAN_REC;
COMMIT;

SET TERM ^ ;

/* Record numbers for rows inserted without one. */
CREATE TRIGGER KS_SISAN_BI FOR KS_SISAN ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.REC IS NULL) THEN
        NEW.REC = NEXT VALUE FOR GEN_KS_SISAN_REC;
END^

CREATE TRIGGER SIWAKE_BI FOR SIWAKE ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
    IF (NEW.REC IS NULL) THEN
        NEW.REC = NEXT VALUE FOR GEN_SIWAKE_REC;
END^

SET TERM ; ^
COMMIT;

/* ---- Rights: the program attaches as NORDEN ------------------------------ */
GRANT ALL ON ACCDEF1 TO USER NORDEN;
GRANT ALL ON ACCDEF2 TO USER NORDEN;
GRANT ALL ON ACCREG TO USER NORDEN;
GRANT ALL ON ACCVERSION TO USER NORDEN;
GRANT ALL ON KAMOKUMST TO USER NORDEN;
GRANT ALL ON ACCTOTALNAME TO USER NORDEN;
GRANT ALL ON SISETUMST TO USER NORDEN;
GRANT ALL ON BUMONMST TO USER NORDEN;
GRANT ALL ON OPDEFSISETU TO USER NORDEN;
GRANT ALL ON OPLICENSE TO USER NORDEN;
GRANT ALL ON SIWAKE TO USER NORDEN;
GRANT ALL ON TUSIN_ID TO USER NORDEN;
GRANT ALL ON KS_SISAN TO USER NORDEN;
GRANT USAGE ON SEQUENCE GEN_SIWAKE_REC TO USER NORDEN;
GRANT USAGE ON SEQUENCE GEN_KS_SISAN_REC TO USER NORDEN;
GRANT USAGE ON SEQUENCE GEN_SIWAKE_REC TO TRIGGER SIWAKE_BI;
GRANT USAGE ON SEQUENCE GEN_KS_SISAN_REC TO TRIGGER KS_SISAN_BI;
COMMIT;
