"""Writers for the two macro-enabled workbook templates embedded in the program."""
