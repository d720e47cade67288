# Gives the program's logs in its log folder to the folder's owner and group, as the program now makes them: mode 660
# where that group may write the folder, and 640 where it only reads the logs. The package's upgrade runs it:
#
#   perl share-logs.pl [--mend-folder] [--quiet] FOLDER ACCOUNT
#
# --mend-folder gives a folder of root's to ACCOUNT, mode 750, as the builds before 8.98.87.1 left it; --quiet says
# nothing, for a second run.
#
# The folder is the account's, which may have put links there, or other names of files, and an operator may have moved
# it elsewhere and left a link, or keep other files in it. So it is reached from / one step at a time, each opened
# without following a link; a folder that is a link, or lies behind one, is left as it is. In it, only the logs are
# changed: the names that the log settings and the logrotate rule give, *.log, and their turned names. Each is opened
# without following a link, and changed through its descriptor only if it is a regular file with no other name,
# root's or the folder owner's. Perl is essential, the shell's tools are not enough for that.
use strict;
use warnings;
use Errno qw(ENOENT);
use Fcntl qw(:mode O_RDONLY O_DIRECTORY O_NOFOLLOW O_NONBLOCK);

my %options = (mend_folder => 0, quiet => 0);
while (@ARGV && $ARGV[0] =~ /^--(mend-folder|quiet)$/) {
    shift;
    $options{ $1 =~ tr/-/_/r } = 1;
}
@ARGV == 2 or die "usage: perl share-logs.pl [--mend-folder] [--quiet] FOLDER ACCOUNT\n";
my ($folder, $account) = @ARGV;

# A name in the folder is anybody's choice, so its control characters are not printed as they are.
sub shown { return $_[0] =~ s/([^\x21-\x7e])/sprintf '\\x%02x', ord $1/ger }
sub say_once { print STDERR "tavroapplications: @_\n" unless $options{quiet} }

chdir '/' or exit 0;
my $handle;
for my $step (grep { length } split m{/}, $folder) {
    if (!sysopen $handle, $step, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK) {
        exit 0 if $! == ENOENT;
        say_once(shown($folder) . " is a link, lies behind one or is no folder: its files are left as they are");
        exit 0;
    }
    chdir $handle or exit 0;
}

my (undef, undef, $folder_mode, undef, $owner, $group) = stat $handle or exit 0;
if ($options{mend_folder} && $owner == 0 && $group == 0) {
    my (undef, undef, $uid, $gid) = getpwnam $account or exit 0;
    (chown($uid, $gid, $handle) && chmod(0750, $handle)) or exit 0;
    (undef, undef, $folder_mode, undef, $owner, $group) = stat $handle or exit 0;
}
my $log_mode = $folder_mode & S_IWGRP ? 0660 : 0640;

my $logs = qr/\.log(?:\.[0-9]+(?:\.gz)?|\.[0-9]{4}-[0-9]{2}-[0-9]{2})?\z/;
my @left;
opendir my $entries, '.' or exit 0;
for my $name (sort grep { !/^\.\.?\z/ } readdir $entries) {
    if ($name !~ $logs) {
        push @left, $name;
        next;
    }
    sysopen my $file, $name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK or do { push @left, $name; next };
    my (undef, undef, $mode, $names, $uid) = stat $file or next;
    if (!S_ISREG($mode) || $names != 1) {
        push @left, $name;
        next;
    }
    # Another account's, such as one of the folder's group, which makes its own logs shared
    next unless $uid == 0 || $uid == $owner;
    chown $owner, $group, $file;
    chmod $log_mode, $file;
}
say_once("left as they are in " . shown($folder) . ", being none of its logs: " . join ', ', map { shown($_) } @left)
    if @left;
