# Files of this folder: QF_CORE_SOURCES (no widgets) and QF_UI_SOURCES.
