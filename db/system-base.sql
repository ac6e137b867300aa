/*
 * The first operator of a new installation, for db/create-database system
 * FILE --base. Operator 10 of group 10000 (the group of every installation
 * without group mode), 管理者, with full rights (job level 9, office flag),
 * initial password "admin", stored only as its hash. Change it after the
 * first logon:
 *   SELECT NUM FROM SP_OPERATOR_PASSWORD(10000, 10, 'admin', '<new>');
 */

INSERT INTO OPERATOR (GROUPID, OPCODE, OPNAME, OPKANA, JOBLEVEL, JIMUSHO, MYNUMBER_ADM, PASHASH)
VALUES (10000, 10, '管理者', 'ｶﾝﾘｼｬ', 9, 1, 1,
        'PBKDF2-SHA256$600000$5b1e0c7a3f9d42e8a6c1d07f2b9e4a13$726970941c6d5f170ee5d9a7d06c80a029b233f46b7365b3daf8519021bca97e');
COMMIT;
