class RemoteUnit: pass
