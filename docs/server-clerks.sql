-- The clerks' roles on the server: they work with the wages as the program's
-- own role does, read the change log and add to it, but can neither change nor
-- remove an entry, nor give an entry another user or time (the server fills
-- both). Run once as the database's owner, after the program has started on
-- the database (it creates the tables):
--     psql -d wages -f server-clerks.sql
-- then one login role for each clerk:
--     CREATE ROLE wang LOGIN PASSWORD '...' IN ROLE clerks;
-- Backup works under a clerk's role; restore, --copy-to and the first start of
-- a new version (which may add tables) need the owner's.
CREATE ROLE clerks NOLOGIN;
GRANT USAGE ON SCHEMA public TO clerks;
GRANT SELECT, INSERT, UPDATE, DELETE
    ON worker_class, worker, salary, JK, temp_ffb, worker_leave, closed_period, closed_pay TO clerks;
GRANT SELECT ON quillfen_version TO clerks;
GRANT SELECT, INSERT (desk, action, worker_id, worker_name, day, row_ref, fields, note) ON change_log TO clerks;
