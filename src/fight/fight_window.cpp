// The fight window.
