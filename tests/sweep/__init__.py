"""Every word and verb, queued and with hostile operands. tests/README.md says what is checked."""
