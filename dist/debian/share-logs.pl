# Gives the program's logs in its log folder to the folder's owner and group, as the program now makes them: mode 660
# where that group may write the folder, by its own entry and not an ACL's mask, and 640 where it only reads the logs.
# Where ACCOUNT writes the folder by another entry, such as an ACL's for it or for a group of its, the logs go to it in
# place of the folder's owner, so that root and it both write them.
# The package's upgrade runs it:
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
# without following a link, and changed through its descriptor only if it is a regular file, root's or the folder
# owner's, that the account it goes to and the folder's group could read before, in a folder of root's too: the account
# may have renamed a file of root's there that it could not, such as an operator's notes. Such a file is left as it is,
# but that the folder's group no longer writes it where that group may not write the folder, and but for one under the
# name of a log that the program writes, which ACCOUNT could not write either, such as one that root made for the
# readers where an ACL lets ACCOUNT write the folder: that would lose ACCOUNT's lines, so it is kept aside under a name
# that says so, which its group no longer writes, and an empty log takes its place. So is a log of the folder owner's
# with another name elsewhere, which a reader of a group that could write the logs may have made, and which every writer
# refuses. Perl is essential, the shell's tools are not enough for that.
use strict;
use warnings;
use Config;
use Errno qw(ENOENT ENODATA EOPNOTSUPP);
use Fcntl qw(:mode O_RDONLY O_WRONLY O_CREAT O_EXCL O_DIRECTORY O_NOFOLLOW O_NONBLOCK);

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

# Names, each shown: all of a few, or how many and the first of them.
sub listed {
    my @names = map { shown($_) } @_;
    return join ', ', @names if @names <= 10;
    return scalar(@names) . " names, such as " . join ', ', @names[0 .. 4];
}

# The number of the system call that reads an extended attribute through a descriptor: from Perl's own table where the
# full Perl is installed, or else as the kernel's headers give it for these architectures.
my $fgetxattr = eval { require 'syscall.ph'; SYS_fgetxattr() } // {
    'x86_64-linux-gnu' => 193,
    'i686-linux-gnu' => 231,
    'i386-linux-gnu' => 231,
    'aarch64-linux-gnu' => 10,
    'riscv64-linux-gnu' => 10,
}->{ $Config{archname} =~ /^([^-]+-linux-gnu)(?:-|\z)/ ? $1 : '' };

use constant { ACL_USER_OBJ => 0x01, ACL_USER => 0x02, ACL_GROUP_OBJ => 0x04, ACL_GROUP => 0x08, ACL_MASK => 0x10,
    ACL_OTHER => 0x20 };

# The access ACL of an open file or folder, as entries [tag, permissions, id], or the three that its mode makes where
# it has none; nothing where that cannot be told, which lets no group write a log and leaves a file of root's as it is.
sub acl_of {
    my ($handle, $mode) = @_;
    return undef unless defined $fgetxattr;
    my @of_mode = ([ACL_USER_OBJ, ($mode >> 6) & 7, -1], [ACL_GROUP_OBJ, ($mode >> 3) & 7, -1], [ACL_OTHER, $mode & 7, -1]);
    my ($attribute, $acl) = ('system.posix_acl_access', "\0" x 65536);  # syscall passes each string as it may write it
    my $size = syscall $fgetxattr, fileno $handle, $attribute, $acl, length $acl;
    return ($! == ENODATA || $! == EOPNOTSUPP ? \@of_mode : undef) if $size < 0;
    return undef if $size < 4 || ($size - 4) % 8;
    my ($version, @fields) = unpack 'V(vvV)*', substr $acl, 0, $size;
    return undef if $version != 2;
    my @entries;
    push @entries, [splice @fields, 0, 3] while @fields;
    return \@entries;
}

# Whether an account with these groups, or any member of them where no account is named, may do what the bits ask
# (4 to read, 3 to add and take names in a folder) to a file or folder with this owner, group and ACL, as the kernel
# decides. Root may do all.
sub may {
    my ($wanted, $acl, $owner, $group, $account, @groups) = @_;
    return 0 unless $acl;
    return 1 if defined $account && $account == 0;
    my ($mask) = map { $_->[1] } grep { $_->[0] == ACL_MASK } @$acl;
    $mask //= 7;
    my %member = map { $_ => 1 } @groups;
    my $grants = sub { ($_[0] & $wanted) == $wanted };
    if (defined $account) {
        return $grants->(map { $_->[1] } grep { $_->[0] == ACL_USER_OBJ } @$acl) if $account == $owner;
        for my $entry (grep { $_->[0] == ACL_USER && $_->[2] == $account } @$acl) {
            return $grants->($entry->[1] & $mask);
        }
    }
    my @by_group = grep { ($_->[0] == ACL_GROUP_OBJ && $member{$group}) || ($_->[0] == ACL_GROUP && $member{ $_->[2] }) }
        @$acl;
    return scalar grep { $grants->($_->[1] & $mask) } @by_group if @by_group;
    return $grants->(map { $_->[1] } grep { $_->[0] == ACL_OTHER } @$acl);
}
sub could_read { return may(4, @_) }

# The groups of an account: its own, and those that name it.
sub groups_of {
    my ($uid) = @_;
    my ($name, undef, undef, $gid) = getpwuid $uid or return ();
    my @groups = ($gid);
    setgrent;
    while (my (undef, undef, $id, $members) = getgrent) {
        push @groups, $id if grep { $_ eq $name } split ' ', $members;
    }
    endgrent;
    return @groups;
}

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
# With an ACL, the group bits of the mode are its mask: the group writes the folder only where its own entry lets it,
# or a named one for that group.
my $folder_acl = acl_of($handle, $folder_mode);
my $group_writes = ($folder_mode & S_IWGRP) && $folder_acl
    && grep { ($_->[0] == ACL_GROUP_OBJ || ($_->[0] == ACL_GROUP && $_->[2] == $group)) && $_->[1] & 2 } @$folder_acl;
my $log_mode = $group_writes ? 0660 : 0640;
# Where the account writes the folder by another entry than its owner's or its group's, such as an operator's
# u:trelvon:rwx or g:trelvon:rwx on a folder of root's, a log that root makes is the account's, for both to write it.
my $log_owner = $owner;
my (undef, undef, $services) = getpwnam $account;
my @services_groups = defined $services ? groups_of($services) : ();
if (defined $services && $services != $owner) {
    $log_owner = $services
        if may(3, $folder_acl, $owner, $group, $services, @services_groups)
        && !($group_writes && grep { $_ == $group } @services_groups);
}
my @log_owner_groups = groups_of($log_owner);

my $logs = qr/\.log(?:\.[0-9]+(?:\.gz)?|\.[0-9]{4}-[0-9]{2}-[0-9]{2})?\z/;
# The logs that the package's log settings name, which the program writes.
my %written = map { $_ => 1 } qw(trelvon.log cmdline.log cliservice.log);
# A free name beside the file's, for keeping it aside.
sub aside_name {
    my ($name, $why) = @_;
    my $kept = "$name.$why";
    for (my $count = 2; lstat $kept; ++$count) { $kept = "$name.$why$count" }
    return $kept;
}

my (@left, @unreadable, @read_only, @unshared, @aside);
opendir my $entries, '.' or exit 0;
for my $name (sort grep { !/^\.\.?\z/ } readdir $entries) {
    if ($name !~ $logs) {
        push @left, $name;
        next;
    }
    sysopen my $file, $name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK or do { push @left, $name; next };
    my (undef, undef, $mode, $names, $uid, $gid) = stat $file or next;
    if (!S_ISREG($mode)) {
        push @left, $name;
        next;
    }
    # A file of root's with another name is left as it is, as is another account's, such as one of the folder's
    # group, which makes its own logs shared.
    if ($names != 1 && $uid != $owner) {
        push @left, $name;
        next;
    }
    next unless $uid == 0 || $uid == $owner;
    # The account that it would go to and the folder's group are given only what they could read before: the group,
    # whoever owns the file, as a file that the services' account made for itself alone is no more the readers' than
    # an operator's notes are.
    my $acl = acl_of($file, $mode);
    if (!(could_read($acl, $uid, $gid, $log_owner, @log_owner_groups) && could_read($acl, $uid, $gid, undef, $group))) {
        # One that the program writes, but that the account could not write either, would lose the account's lines:
        # it is kept aside, and a new log takes its place. Nothing writes the one kept aside, so neither does its group
        # any longer, such as the readers that a log of 8.98.87.2 let write it, by its name here or by one elsewhere.
        if (!$written{$name} || !defined $services || may(2, $acl, $uid, $gid, $services, @services_groups)) {
            # But one that the folder's group writes where it may not write the folder, as the builds before
            # 8.98.87.3 made them, such as a turned log, loses that write: that gives nobody anything.
            if ($gid == $group && !$group_writes && ($mode & S_IWGRP)) {
                chmod $mode & 07755, $file;
                push @read_only, $name;
            }
            else {
                push @unreadable, $name;
            }
            next;
        }
        my $kept = aside_name($name, 'unshared');
        rename $name, $kept or next;
        chmod $mode & 07755, $file;
        push @unshared, shown($name) . " as " . shown($kept);
        sysopen $file, $name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0600 or next;
    }
    elsif ($names != 1) {
        # Renaming takes the name, never what it names, and hands the file to nobody; the link elsewhere reaches only
        # the file kept aside, which its group no longer writes.
        my $kept = aside_name($name, 'linked');
        rename $name, $kept or next;
        chmod $mode & 07755, $file;
        push @aside, shown($name) . " as " . shown($kept);
        sysopen $file, $name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0600 or next;
    }
    chown $log_owner, $group, $file;
    chmod $log_mode, $file;
}
say_once("left as they are in " . shown($folder) . ", being none of its logs: " . listed(@left)) if @left;
say_once("left as they are in " . shown($folder) . ", being files that the account or the group that they would go to "
        . "could not read: "
        . listed(@unreadable))
    if @unreadable;
say_once("left to their group to read only in " . shown($folder) . ", which that group may not write, being files "
        . "that the account or the group that they would go to could not read: "
        . listed(@read_only))
    if @read_only;
say_once("kept aside in " . shown($folder) . ", being logs that " . shown($account) . " could not write, nor be given, "
        . "each with a new log in its place: "
        . join ', ', @unshared)
    if @unshared;
say_once("kept aside in " . shown($folder) . ", having another name elsewhere, each with a new log in its place: "
        . join ', ', @aside)
    if @aside;
