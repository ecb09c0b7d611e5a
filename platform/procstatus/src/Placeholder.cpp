// Placeholder until the live source lands; removed then.
