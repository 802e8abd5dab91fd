-- The clerks' roles on the server: they work with the wages as the program's
-- own role does, read the change log and add to it, but can neither change nor
-- remove an entry, nor give an entry another user or time (the server fills
-- both). Run as the database's owner, after the program has started on the
-- database (it creates the tables), and again after a newer version's first
-- start, which may add tables (the first line then says the role exists):
--     psql -d wages -f server-clerks.sql
-- then one login role for each clerk:
--     CREATE ROLE wang LOGIN PASSWORD '...' IN ROLE clerks;
-- Backup works under a clerk's role; restore, compaction, --copy-to and the
-- first start of a newer version need the owner's.
CREATE ROLE clerks NOLOGIN;
GRANT USAGE ON SCHEMA public TO clerks;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO clerks;
REVOKE INSERT, UPDATE, DELETE ON change_log, quillfen_version FROM clerks;
GRANT INSERT (desk, action, worker_id, worker_name, day, row_ref, fields, note) ON change_log TO clerks;
