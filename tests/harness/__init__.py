"""What the transcripts and the system tests stand on: a private installation and its peers."""

from .failure import Failure, wait_until
from .installation import Installation

__all__ = ["Failure", "Installation", "wait_until"]
