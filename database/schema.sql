/* placeholder: replaced by the full schema */
CREATE TABLE CONFIG (ID INTEGER NOT NULL PRIMARY KEY, RAGSOC VARCHAR(30));
