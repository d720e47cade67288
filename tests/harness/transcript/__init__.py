"""Transcripts: commands with their exact replies and effects. tests/README.md has the notation."""

from .notation import parse
from .player import play, play_step

__all__ = ["parse", "play", "play_step"]
